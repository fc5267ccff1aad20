# Handle lookups (target: under 30 ns; 16 threads together at least 8 times
# one) and truncation warnings in batches of 100 cells (target: under 20 ns
# per cell, no allocation once warm).
ferrow_bench(bench_odbc ${CMAKE_CURRENT_LIST_DIR}/bench_odbc.cpp LIBS ODBC)
# A task-routed call through gate, guard and dispatch with empty work
# (target: under 0.4 us; 16 threads on 16 objects at least 12 times one).
ferrow_bench(bench_dispatch ${CMAKE_CURRENT_LIST_DIR}/bench_dispatch.cpp LIBS ODBC)
