# Query managers and the query executor over the test driver's scripted
# executors: preparing, parameter checks, executions and their results.
ferrow_test(odbc_query_manager_tests
  ${CMAKE_CURRENT_LIST_DIR}/query_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)

# SQLCancel from another thread against executions being replaced.
ferrow_test(odbc_query_cancel_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/query_cancel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)

# Executions: completion codes, result lists and processed counts.
ferrow_test(odbc_query_execution_tests
  ${CMAKE_CURRENT_LIST_DIR}/query_execution_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
