# The in-memory SQL engine's catalog through the wide exports; once with
# 2-byte and once with 4-byte wide text.
ferrow_test_program(odbc_engine_catalog_tests
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_catalog_exports_test.cpp
  LIBS ODBC dsi_test_driver sqlengine_memory_engine)
target_include_directories(odbc_engine_catalog_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_engine_catalog_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
gtest_discover_tests(odbc_engine_catalog_tests DISCOVERY_TIMEOUT 60)
gtest_discover_tests(odbc_engine_catalog_tests DISCOVERY_TIMEOUT 60 TEST_SUFFIX .utf32
                     PROPERTIES ENVIRONMENT FERROW_TEST_WIDE=UTF-32)
