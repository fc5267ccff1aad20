# The fetch functions' road on an idle statement, against SQLCancel from
# other threads.
ferrow_test(odbc_statement_idle_road_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/statement_idle_road_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
