# SQLFetch at rowset 1 through the export and the statement's method over the
# test driver's rows of 1 and 10 bound INTEGER columns, beside the same cells
# converted directly (target: under 1 us per row beyond the reference).
if(TARGET dsi_test_driver)
  ferrow_bench(bench_statement_fetch ${CMAKE_CURRENT_LIST_DIR}/bench_statement_fetch.cpp LIBS ODBC dsi_test_driver)
endif()
