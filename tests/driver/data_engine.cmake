# The statement's data engine and the connection's temporary-table objects,
# against a small WebHDFS name node and the scripted HTTP responder.
ferrow_test(drune_temporary_tables_tests ${CMAKE_CURRENT_SOURCE_DIR}/temporary_tables_test.cpp LIBS driver
  ferrow_testserver)
target_include_directories(drune_temporary_tables_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport
  ${PROJECT_SOURCE_DIR}/tests/DSI)
target_compile_definitions(drune_temporary_tables_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/"
  FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py"
  FERROW_WEBHDFS_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/driver/webhdfs_server.py")
# Two temporary tables of one connection driven from two threads.
ferrow_test(drune_temporary_tables_threads_tests THREADS ${CMAKE_CURRENT_SOURCE_DIR}/temporary_tables_threads_test.cpp
  LIBS driver ferrow_testserver)
target_include_directories(drune_temporary_tables_threads_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport
  ${PROJECT_SOURCE_DIR}/tests/DSI)
target_compile_definitions(drune_temporary_tables_threads_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/"
  FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py"
  FERROW_WEBHDFS_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/driver/webhdfs_server.py")
# CREATE TABLE #t, INSERT, SELECT and DROP through unixODBC and the product
# library, against the test server and the WebHDFS emulator.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_temporary_tables_unixodbc_tests ${CMAKE_CURRENT_LIST_DIR}/temporary_tables_unixodbc_test.cpp)
  target_include_directories(drune_temporary_tables_unixodbc_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC
    ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport)
  target_compile_definitions(drune_temporary_tables_unixodbc_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py"
    FERROW_WEBHDFS_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/driver/webhdfs_server.py")
  add_dependencies(drune_temporary_tables_unixodbc_tests ferrowodbc64)
  target_link_libraries(drune_temporary_tables_unixodbc_tests PRIVATE ferrow_testserver)
endif()
