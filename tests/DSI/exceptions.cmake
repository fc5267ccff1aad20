# The DSI exception family, its raisers and the executed-statement kinds.
ferrow_test(dsi_exceptions_tests
  ${CMAKE_CURRENT_LIST_DIR}/exceptions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/executed_sql_info_test.cpp
  LIBS DSI)
