# The server tables, the system environment table and the server's types:
# over a scripted client, and against the test server in this process.
ferrow_test(drune_server_tables_tests ${CMAKE_CURRENT_LIST_DIR}/server_tables_test.cpp LIBS driver)
target_compile_definitions(drune_server_tables_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_server_tables_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)

ferrow_test(drune_server_types_tests ${CMAKE_CURRENT_LIST_DIR}/server_types_test.cpp LIBS driver)
target_compile_definitions(drune_server_types_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_server_types_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
