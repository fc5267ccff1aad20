# Byte converters (targets and ICU reference in the source) and decimal
# conversions (double to text under 80 ns, text to double under 150 ns).
ferrow_bench(bench_siconv ${CMAKE_CURRENT_LIST_DIR}/bench_siconv.cpp LIBS Tools ICU::uc)
ferrow_bench(bench_atod ${CMAKE_CURRENT_LIST_DIR}/bench_atod.cpp LIBS Tools)
