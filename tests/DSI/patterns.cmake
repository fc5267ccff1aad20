# Search-pattern matching of catalog names.
ferrow_test(dsi_pattern_tests
  ${CMAKE_CURRENT_LIST_DIR}/pattern_utilities_test.cpp
  LIBS DSI)

# LIKE matching of encoded values.
ferrow_test(dsi_like_matcher_tests
  ${CMAKE_CURRENT_LIST_DIR}/like_matcher_test.cpp
  LIBS DSI)
