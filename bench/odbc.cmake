# Handle lookups (target: under 30 ns; 16 threads together at least 8 times
# one) and truncation warnings in batches of 100 cells (target: under 20 ns
# per cell, no allocation once warm).
ferrow_bench(bench_odbc ${CMAKE_CURRENT_LIST_DIR}/bench_odbc.cpp LIBS ODBC)
