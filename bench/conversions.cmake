# Byte converters (target: ASCII UTF-8 to UTF-16 at 2 GB/s or more) and decimal
# conversions (double to text under 80 ns, text to double under 150 ns).
ferrow_bench(bench_siconv ${CMAKE_CURRENT_LIST_DIR}/bench_siconv.cpp LIBS Tools)
ferrow_bench(bench_atod ${CMAKE_CURRENT_LIST_DIR}/bench_atod.cpp LIBS Tools)
