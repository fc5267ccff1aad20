# SQLNumResultCols of a statement with an open cursor through its export (the
# task route) beside the statement's own method (target: the route under
# 0.5 us on one thread).
if(TARGET dsi_test_driver)
  ferrow_bench(bench_task_exports ${CMAKE_CURRENT_LIST_DIR}/bench_task_exports.cpp LIBS ODBC dsi_test_driver)
endif()
