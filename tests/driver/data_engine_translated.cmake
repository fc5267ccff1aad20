# The translated road of the data engine and the query executor over a
# scripted client.
ferrow_test(drune_data_engine_translated_tests ${CMAKE_CURRENT_LIST_DIR}/data_engine_translated_test.cpp LIBS driver)
target_compile_definitions(drune_data_engine_translated_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_data_engine_translated_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine)
