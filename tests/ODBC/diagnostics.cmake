# Diagnostics, SQLSTATEs, exceptions, wide return values, attribute values,
# parameter-set rows and the test driver's script: once with the driver
# manager's 2-byte wide text (discovered case by case) and once with 4-byte.
ferrow_test(odbc_diagnostics_tests
  ${CMAKE_CURRENT_LIST_DIR}/states_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wstring_helper_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diag_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attributes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment_attributes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parameter_sets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp
  LIBS odbc_test_fixture dsi_test_driver ${CMAKE_DL_LIBS})
target_include_directories(odbc_diagnostics_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/Support)
# The stand-in driver manager under which unixODBC's message cut is tested.
target_compile_definitions(odbc_diagnostics_tests PRIVATE
  FERROW_FAKEDM_STACK="$<TARGET_FILE:ferrow_fakedm_stack>")
add_dependencies(odbc_diagnostics_tests ferrow_fakedm_stack)
ferrow_test_in_env(odbc_diagnostics_utf32 odbc_diagnostics_tests "*" "FERROW_TEST_WIDE=UTF-32")

# The same from several threads.
ferrow_test(odbc_diag_threads_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/diag_threads_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
