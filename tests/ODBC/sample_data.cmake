# The test driver's sample data, as the clients loaded through a driver
# manager use it; once with 2-byte and once with 4-byte wide text.
ferrow_test_program(odbc_sample_data_tests
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_data_test.cpp
  LIBS ODBC dsi_test_driver)
target_include_directories(odbc_sample_data_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_sample_data_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
gtest_discover_tests(odbc_sample_data_tests DISCOVERY_TIMEOUT 60)
gtest_discover_tests(odbc_sample_data_tests DISCOVERY_TIMEOUT 60 TEST_SUFFIX .utf32
                     PROPERTIES ENVIRONMENT FERROW_TEST_WIDE=UTF-32)

# WAIT FOR CANCEL released by a cancel from another thread.
ferrow_test(odbc_sample_data_threads_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_data_threads_test.cpp
  LIBS ODBC dsi_test_driver)
target_include_directories(odbc_sample_data_threads_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_sample_data_threads_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
