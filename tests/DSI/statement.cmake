# The statement base and its property limits.
ferrow_test(dsi_statement_tests
  ${CMAKE_CURRENT_LIST_DIR}/statement_test.cpp
  LIBS DSI)
