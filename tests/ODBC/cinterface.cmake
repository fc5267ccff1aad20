# The C boundary: information-type kinds, text between the application's
# 8-bit buffers and wide buffers, task copies, catalog arguments, diagnostics
# of any handle and the ANSI forms over their wide methods; once with 2-byte
# and once with 4-byte wide code units.
ferrow_test(odbc_cinterface_tests
  ${CMAKE_CURRENT_LIST_DIR}/cinterface_utilities_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansi_calls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
ferrow_test_in_env(odbc_cinterface_utf32 odbc_cinterface_tests "*" "FERROW_TEST_WIDE=UTF-32")
