# Statement attribute reads (target: under 50 ns), over the test driver.
if(TARGET dsi_test_driver)
  ferrow_bench(bench_statement_attributes ${CMAKE_CURRENT_LIST_DIR}/bench_statement_attributes.cpp
    LIBS ODBC dsi_test_driver)
endif()
