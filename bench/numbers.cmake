# The number converter (int32 to text under 15 ns, text to int64 under 20 ns,
# double to text under 80 ns, text to double under 150 ns).
ferrow_bench(bench_numbers ${CMAKE_CURRENT_LIST_DIR}/bench_numbers.cpp LIBS Support)
