# Fetches with the application's floating-point environment hostile: the
# floating-point-free ones without the export's guard, the others with it.
ferrow_test_program(odbc_fetch_floating_point_tests
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fetch_floating_point_test.cpp
  LIBS ODBC dsi_test_driver)
target_include_directories(odbc_fetch_floating_point_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_fetch_floating_point_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
gtest_discover_tests(odbc_fetch_floating_point_tests DISCOVERY_TIMEOUT 60)
