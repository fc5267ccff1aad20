# Text converters: ODBC cells (1 KB under 1 us, scaling to 16 threads), the
# wide-string converter and the stream converters.
ferrow_bench(bench_converters ${CMAKE_CURRENT_LIST_DIR}/bench_converters.cpp LIBS Support)
