# A TLS connect and disconnect through unixODBC and the product library
# beside a binary one, against the test server run as a child (target: TLS
# within 4x of binary).
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_server_bench(bench_tls_connect ${CMAKE_CURRENT_LIST_DIR}/bench_tls_connect.cpp)
endif()
