# Statement attribute reads (target: under 50 ns) and the statement's entry
# frame (under 100 ns, no allocation), over the test driver.
if(TARGET dsi_test_driver)
  ferrow_bench(bench_statement_attributes ${CMAKE_CURRENT_LIST_DIR}/bench_statement_attributes.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp LIBS ODBC dsi_test_driver)
  target_include_directories(bench_statement_attributes PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
endif()
