# The distinct operator alone over 10M sorted BIGINT keys in runs of ten
# beside a plain loop counting the runs of the same array (target within 5x,
# no allocation per row). Run by hand: build/<dir>/bench/bench_etree_distinct
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_etree_distinct ${CMAKE_CURRENT_LIST_DIR}/bench_etree_distinct.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_distinct PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
