# The descriptor, driver-information and cursor-name exports as an
# application calls them. The library state is process-wide, so CTest runs
# each test in a process of its own: once with the driver manager's 2-byte
# wide text and once more with 4-byte.
ferrow_test_program(odbc_direct_exports_tests
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_exports_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/information_exports_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_name_exports_test.cpp
  LIBS ODBC dsi_test_driver)
target_include_directories(odbc_direct_exports_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_direct_exports_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
gtest_discover_tests(odbc_direct_exports_tests DISCOVERY_TIMEOUT 60)
gtest_discover_tests(odbc_direct_exports_tests DISCOVERY_TIMEOUT 60 TEST_SUFFIX .utf32
                     PROPERTIES ENVIRONMENT FERROW_TEST_WIDE=UTF-32)
