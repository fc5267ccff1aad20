# The descriptor field rules, with the driver manager's 2-byte wide text and
# once more with 4-byte.
ferrow_test(odbc_descriptor_tests
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_helper_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
ferrow_test_in_env(odbc_descriptor_utf32 odbc_descriptor_tests "*" "FERROW_TEST_WIDE=UTF-32")
