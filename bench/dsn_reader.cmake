# Reading a 50-key data source through unixODBC's installer library (target:
# one connect's DSN and "ODBC" section read well within 10 ms).
ferrow_bench(bench_dsn_reader ${CMAKE_CURRENT_LIST_DIR}/bench_dsn_reader.cpp LIBS ODBC ${CMAKE_DL_LIBS})
