# Statement execution, result schema and column typing of the HiveServer2
# client, against the test server in this process.
ferrow_test(drune_statement_execution_tests EXTENSION_PROFILE ${CMAKE_CURRENT_LIST_DIR}/statement_execution_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_set_schema_test.cpp ${CMAKE_CURRENT_LIST_DIR}/property_managers_test.cpp
  LIBS driver ferrow_testserver)
target_compile_definitions(drune_statement_execution_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_statement_execution_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)

# Column typing and the generated statement texts, without a server.
ferrow_test(drune_result_column_typing_tests ${CMAKE_CURRENT_LIST_DIR}/result_column_typing_test.cpp LIBS driver)
target_include_directories(drune_result_column_typing_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
target_compile_definitions(drune_result_column_typing_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")

# The property managers across threads, over scripted connections.
ferrow_test(drune_property_managers_threads_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/property_managers_threads_test.cpp
  LIBS driver)
target_compile_definitions(drune_property_managers_threads_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
