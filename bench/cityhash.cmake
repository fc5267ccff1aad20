ferrow_bench(bench_cityhash ${CMAKE_CURRENT_LIST_DIR}/bench_cityhash.cpp LIBS Tools)
