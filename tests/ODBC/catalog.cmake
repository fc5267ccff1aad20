# The catalog functions' identifiers and the checks of their arguments.
ferrow_test(odbc_catalog_function_tests ${CMAKE_CURRENT_LIST_DIR}/catalog_functions_test.cpp LIBS ODBC)
