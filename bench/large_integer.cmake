ferrow_bench(bench_large_integer ${CMAKE_CURRENT_LIST_DIR}/bench_large_integer.cpp LIBS Support)
