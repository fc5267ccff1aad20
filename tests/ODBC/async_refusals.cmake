# Calls refused while an asynchronous call is outstanding, against tasks that
# finish at varied moments on the shared pool. The library state is
# process-wide, so CTest runs each test in a process of its own: once with
# the driver manager's 2-byte wide text and once more with 4-byte.
ferrow_test_program(odbc_async_refusals_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/async_refusals_threads_test.cpp
  LIBS ODBC dsi_test_driver)
target_include_directories(odbc_async_refusals_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_async_refusals_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
gtest_discover_tests(odbc_async_refusals_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)
gtest_discover_tests(odbc_async_refusals_tests DISCOVERY_TIMEOUT 60 TEST_SUFFIX .utf32
                     PROPERTIES LABELS threads ENVIRONMENT FERROW_TEST_WIDE=UTF-32)
