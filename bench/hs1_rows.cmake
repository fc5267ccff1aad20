# HiveServer1 text rows split into cells and read through their retrievers
# beside a plain memchr/strtoll/strtod loop over the same bytes (target:
# within 2x, no allocation per cell).
ferrow_bench(bench_hs1_rows ${CMAKE_CURRENT_LIST_DIR}/bench_hs1_rows.cpp LIBS driver)
target_include_directories(bench_hs1_rows PRIVATE ${PROJECT_SOURCE_DIR}/tests/common ${PROJECT_SOURCE_DIR}/tests/DSI)
