ferrow_bench(bench_exact_numeric ${CMAKE_CURRENT_LIST_DIR}/bench_exact_numeric.cpp LIBS Support)
