# The hybrid hash join of 1M x 1M rows on a BIGINT key: with ample memory
# beside std::unordered_multimap build and probe (target within 4x) and
# beside SQLite's join with its automatic index (target no slower); at the
# least memory, 12 blocks, the spill file within 1.5x of the first
# repartitioning's pages and the memory held never above what was assigned
# (counters). Run by hand: build/<dir>/bench/bench_etree_hash_join
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_etree_hash_join ${CMAKE_CURRENT_LIST_DIR}/bench_etree_hash_join.cpp
    LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_hash_join PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
