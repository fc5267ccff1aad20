# Handle lookups (target: under 30 ns; 16 threads together at least 8 times
# one) and truncation warnings (target: under 100 ns per cell, no allocation
# once warm).
ferrow_bench(bench_odbc ${CMAKE_CURRENT_LIST_DIR}/bench_odbc.cpp LIBS ODBC)
