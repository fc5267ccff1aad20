# Statements that once broke the data engine's translated road, through
# Prepare over a scripted client.
ferrow_test(drune_translated_road_inputs_tests ${CMAKE_CURRENT_LIST_DIR}/translated_road_inputs_test.cpp LIBS driver)
target_compile_definitions(drune_translated_road_inputs_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_translated_road_inputs_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
