# The default batch operation of statements.
ferrow_test(dsi_batch_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/batch_test.cpp
  LIBS DSI)
