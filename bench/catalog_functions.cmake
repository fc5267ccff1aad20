# SQLColumns over 1,000 tables of 5 columns through unixODBC and the product
# library, beside SQLTables over the same tables; the server program runs as
# a child (target: SQLColumns within 12x of SQLTables, no swap file made).
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_server_bench(bench_catalog_functions ${CMAKE_CURRENT_LIST_DIR}/bench_catalog_functions.cpp)
endif()
