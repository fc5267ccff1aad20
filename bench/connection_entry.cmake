# The connection's side of an execution through its entry frame, over the
# test driver (target: under 1 us; 8 threads on one connection against 8 on
# 8 connections).
if(TARGET dsi_test_driver)
  ferrow_bench(bench_connection_entry ${CMAKE_CURRENT_LIST_DIR}/bench_connection_entry.cpp LIBS ODBC dsi_test_driver)
endif()
