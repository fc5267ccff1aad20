# The answers of SQLGetFunctions.
ferrow_test(odbc_functions_helper_tests ${CMAKE_CURRENT_LIST_DIR}/functions_helper_test.cpp LIBS ODBC)
