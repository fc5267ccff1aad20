# The statement lock kept in the admission word: recursion, waiting, and
# its users (descriptor calls, SQLCancel) beside a fetch on the idle road.
ferrow_test(odbc_statement_lock_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/statement_lock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
