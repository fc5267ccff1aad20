# The joins' building blocks and the nested-loop join, each beside its
# reference: MemBlock save and load of 8 KiB blocks beside memcpy of the same
# bytes (target at least half its MB/s); RowHasher over one BIGINT key beside
# DSIBinaryHasher over the same 8 bytes (target within 2x); an inner
# nested-loop join of 1,000 x 1,000 rows on an equality beside SQLite's join
# without automatic indexes (target no slower); an inner nested block join
# of 10,000 x 10,000 rows on a BIGINT inequality beside SQLite's (target
# within 2x; as many master scans as blocks). Run by hand:
# build/<dir>/bench/bench_etree_joins
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_etree_joins ${CMAKE_CURRENT_LIST_DIR}/bench_etree_joins.cpp
    LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_joins PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
