# The forward-only cursor over scripted results of the test driver: rowsets
# into bound buffers, row statuses, row limits, bulk fetches and SQLGetData;
# once with the driver manager's 2-byte wide text and once with 4-byte.
ferrow_test(odbc_cursor_tests
  ${CMAKE_CURRENT_LIST_DIR}/cursor_fetch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_getdata_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_bulk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
target_include_directories(odbc_cursor_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
ferrow_test_in_env(odbc_cursor_utf32 odbc_cursor_tests "*" "FERROW_TEST_WIDE=UTF-32")
# Rowsets through the exports, converted by the connection's real bulk
# converter factory and row by row.
ferrow_test(odbc_bulk_fetch_exports_tests
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk_fetch_exports_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk_fetch_character_exports_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk_fetch_errors_exports_test.cpp
  LIBS ODBC dsi_test_driver)
target_include_directories(odbc_bulk_fetch_exports_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_bulk_fetch_exports_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
ferrow_test_in_env(odbc_bulk_fetch_exports_utf32 odbc_bulk_fetch_exports_tests "*" "FERROW_TEST_WIDE=UTF-32")
