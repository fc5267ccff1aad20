# An execution's parameter rows over a connected statement of the test
# driver: parameter sets of the APD's array, bound values converted row by
# row, outputs and statuses written back, values sent at execution converted
# ahead or pushed in chunks, classic and streaming; with 2- and 4-byte wide
# text.
ferrow_test(odbc_parameter_execution_tests
  ${CMAKE_CURRENT_LIST_DIR}/parameter_execution_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
ferrow_test_in_env(odbc_parameter_execution_utf32 odbc_parameter_execution_tests "*" "FERROW_TEST_WIDE=UTF-32")

# The parameter sets' row mapping read from the diagnostics' thread while the
# execution's thread sets statuses.
ferrow_test(odbc_parameter_sets_threads_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/parameter_sets_threads_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
