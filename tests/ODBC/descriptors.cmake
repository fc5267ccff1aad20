# The descriptor field rules, with the driver manager's 2-byte wide text and
# once more with 4-byte.
ferrow_test(odbc_descriptor_tests
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_helper_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
ferrow_test_in_env(odbc_descriptor_utf32 odbc_descriptor_tests "*" "FERROW_TEST_WIDE=UTF-32")

# Descriptors of every kind over a connected statement of the test driver:
# application descriptors, the parameter descriptor and its sources, the row
# descriptor over the driver's columns, copies between kinds; with 2- and
# 4-byte wide text.
ferrow_test(odbc_descriptor_kinds_tests
  ${CMAKE_CURRENT_LIST_DIR}/app_descriptor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipd_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ird_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_descriptor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bind_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
ferrow_test_in_env(odbc_descriptor_kinds_utf32 odbc_descriptor_kinds_tests "*" "FERROW_TEST_WIDE=UTF-32")

# Descriptors shared between threads and statements: copies in both
# directions at once, explicit descriptors of several statements, one freed
# while another thread reads through it.
ferrow_test(odbc_descriptor_threads_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_threads_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/explicit_descriptor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
