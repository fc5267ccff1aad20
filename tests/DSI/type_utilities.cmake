# Output of character and binary values in parts, and hexadecimal text.
ferrow_test(dsi_type_utilities_tests
  ${CMAKE_CURRENT_LIST_DIR}/type_utilities_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type_utilities_output_test.cpp
  LIBS DSI)
target_include_directories(dsi_type_utilities_tests PRIVATE ${PROJECT_SOURCE_DIR}/DSI)
