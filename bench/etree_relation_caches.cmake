# The relation caches and the index seek over the tests' in-memory table:
# 1M rows replayed from the relational cache beside the table's own scan
# (target within 2x), held in memory here and under a 1 MiB budget in
# bench_etree_relation_caches_spilled (the memory manager reads its budget
# once per process); 100,000 seeks through the index operator over the
# tests' fake index beside the fake index sought directly (target within
# 2x). Run by hand: build/<dir>/bench/bench_etree_relation_caches and
# build/<dir>/bench/bench_etree_relation_caches_spilled
if(TARGET sqlengine_row_oracle)
  foreach(variant bench_etree_relation_caches bench_etree_relation_caches_spilled)
    ferrow_bench(${variant} ${CMAKE_CURRENT_LIST_DIR}/bench_etree_relation_caches.cpp
      LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine)
    target_include_directories(${variant} PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                               ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree ${PROJECT_SOURCE_DIR}/tests/DSI
                               ${PROJECT_SOURCE_DIR}/tests/common)
  endforeach()
  target_compile_definitions(bench_etree_relation_caches_spilled PRIVATE FERROW_BENCH_SPILLED=1)
endif()
