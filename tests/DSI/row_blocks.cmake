# Row layouts and row blocks of temporary storage.
ferrow_test(dsi_row_block_tests
  ${CMAKE_CURRENT_LIST_DIR}/row_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_block_test.cpp
  LIBS DSI)
