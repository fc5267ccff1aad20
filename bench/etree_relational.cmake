# A projection over a filter over a table of 10 million generated rows beside
# SQLite running the same query over the same rows in memory; it needs the
# tests' in-memory engine and row oracle. Run by hand:
# build/<dir>/bench/bench_etree_relational
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_etree_relational ${CMAKE_CURRENT_LIST_DIR}/bench_etree_relational.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp
    LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_relational PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
