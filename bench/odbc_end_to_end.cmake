# A million rows of ten columns from the loopback test server read by an
# application through unixODBC and the product library, columnar and Arrow,
# beside the generated client decoding the same pages; the server program
# runs as a child (targets: client CPU within 1.2x columnar, 0.8x Arrow).
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_server_bench(bench_odbc_end_to_end ${CMAKE_CURRENT_LIST_DIR}/bench_odbc_end_to_end.cpp)
endif()
