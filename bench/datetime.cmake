ferrow_bench(bench_datetime ${CMAKE_CURRENT_LIST_DIR}/bench_datetime.cpp LIBS Support)
