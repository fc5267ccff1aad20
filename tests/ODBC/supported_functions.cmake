# The functions SQLGetFunctions answers as supported against what the test
# driver library exports.
ferrow_test(odbc_supported_functions_tests ${CMAKE_CURRENT_LIST_DIR}/supported_functions_test.cpp
  LIBS ODBC ${CMAKE_DL_LIBS})
target_compile_definitions(odbc_supported_functions_tests PRIVATE
  FERROW_TEST_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbctest>"
  FERROW_EXPORTS_LIST="${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.list")
add_dependencies(odbc_supported_functions_tests ferrowodbctest)
