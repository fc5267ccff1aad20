# Handle values and the handle maps.
ferrow_test(odbc_handles_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/handles_test.cpp LIBS ODBC)
