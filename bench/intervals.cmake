ferrow_bench(bench_intervals ${CMAKE_CURRENT_LIST_DIR}/bench_intervals.cpp LIBS Support)
