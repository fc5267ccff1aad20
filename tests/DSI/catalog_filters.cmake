# The filters and restrictions made from catalog-function arguments.
ferrow_test(dsi_metadata_filter_tests
  ${CMAKE_CURRENT_LIST_DIR}/metadata_filters_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metadata_restrictions_test.cpp
  LIBS DSI)
