# A million rows of ten columns from the loopback test server read by an
# application through unixODBC and the product library, columnar and Arrow,
# beside the generated client decoding the same pages; the server program
# runs as a child (targets: client CPU within 1.2x columnar, 0.8x Arrow).
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_bench(bench_odbc_end_to_end ${CMAKE_CURRENT_LIST_DIR}/bench_odbc_end_to_end.cpp
    LIBS ferrow_testserver thrift-generated ${FERROW_UNIXODBC_LIBRARY} GTest::gtest)
  target_include_directories(bench_odbc_end_to_end PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(bench_odbc_end_to_end PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/"
    FERROW_HS2_SERVER_PROGRAM="$<TARGET_FILE:ferrow-hs2-server>")
  add_dependencies(bench_odbc_end_to_end ferrowodbc64 ferrow-hs2-server)
endif()
