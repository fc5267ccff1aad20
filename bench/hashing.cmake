ferrow_bench(bench_hashing ${CMAKE_CURRENT_LIST_DIR}/bench_hashing.cpp LIBS DSI)
