# Parameter rows of an execution: bound inputs through the input iterator
# (target: 2 million values a second) and a value sent at execution in
# pieces and pushed unchanged (target: 1 GB/s), each beside its reference.
if(TARGET dsi_test_driver)
  ferrow_bench(bench_parameter_sets ${CMAKE_CURRENT_LIST_DIR}/bench_parameter_sets.cpp LIBS ODBC dsi_test_driver)
endif()
