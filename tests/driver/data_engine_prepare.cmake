# The data engine's Prepare over a scripted client (roads, rewrites,
# fallbacks and their log lines) and the statement tokenizer.
ferrow_test(drune_data_engine_prepare_tests ${CMAKE_CURRENT_LIST_DIR}/data_engine_prepare_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/query_tokens_test.cpp LIBS driver)
target_compile_definitions(drune_data_engine_prepare_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_data_engine_prepare_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
