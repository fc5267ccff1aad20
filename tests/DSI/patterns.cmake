# Search-pattern matching of catalog names.
ferrow_test(dsi_pattern_tests
  ${CMAKE_CURRENT_LIST_DIR}/pattern_utilities_test.cpp
  LIBS DSI)
