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
