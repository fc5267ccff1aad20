# Catalog results over metadata sources, and the data-engine pipeline that
# makes them from a catalog function's arguments.
ferrow_test(dsi_catalog_result_tests
  ${CMAKE_CURRENT_LIST_DIR}/filtered_result_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_engine_test.cpp
  LIBS DSI)
