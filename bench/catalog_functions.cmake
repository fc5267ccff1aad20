# SQLColumns over 1,000 tables of 5 columns through unixODBC and the product
# library, beside SQLTables over the same tables; the server program runs as
# a child (target: SQLColumns within 12x of SQLTables, no swap file made).
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_bench(bench_catalog_functions ${CMAKE_CURRENT_LIST_DIR}/bench_catalog_functions.cpp
    LIBS ferrow_testserver thrift-generated ${FERROW_UNIXODBC_LIBRARY} GTest::gtest)
  target_include_directories(bench_catalog_functions PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(bench_catalog_functions PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/"
    FERROW_HS2_SERVER_PROGRAM="$<TARGET_FILE:ferrow-hs2-server>")
  add_dependencies(bench_catalog_functions ferrowodbc64 ferrow-hs2-server)
endif()
