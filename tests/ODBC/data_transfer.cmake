# Data transfer: result cells and output parameters into application buffers
# (fixed-size conversions, character and binary values in parts), and the
# bulk processors of bound columns; once with the driver manager's 2-byte
# wide text and once with 4-byte.
ferrow_test(odbc_data_transfer_tests
  ${CMAKE_CURRENT_LIST_DIR}/output_strategies_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_converters_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk_wrapper_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
target_include_directories(odbc_data_transfer_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
ferrow_test_in_env(odbc_data_transfer_utf32 odbc_data_transfer_tests "*" "FERROW_TEST_WIDE=UTF-32")
