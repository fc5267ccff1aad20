# The sort operator over the tests' in-memory table: ORDER BY b, a over 1M
# rows of (BIGINT, VARCHAR(20)) beside SQLite's ORDER BY over the same rows
# (target within 2x), and TOP 100 through the heap table over 10M rows beside
# std::partial_sort of the same keys (target within 5x, one allocation of
# rows). Run by hand: build/<dir>/bench/bench_etree_sort
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_etree_sort ${CMAKE_CURRENT_LIST_DIR}/bench_etree_sort.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp
    LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_sort PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
