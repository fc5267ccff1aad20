# Data transfer per cell, over the test driver's results: SQLGetData of a
# fixed type (under 300 ns), a bound character cell (memcpy plus under
# 50 ns), bulk rows (under 50 ns per cell), each beside its reference.
if(TARGET dsi_test_driver)
  ferrow_bench(bench_data_transfer ${CMAKE_CURRENT_LIST_DIR}/bench_data_transfer.cpp LIBS ODBC dsi_test_driver)
endif()
# The forward-only cursor over the test driver's results with ten bound
# columns: fixed-width cells (under 50 ns each) in rowsets of 1 and 1000, row
# by row and in bulk; character cells (memcpy plus under 50 ns); SQLGetData
# of a fixed type (under 300 ns); each beside its reference.
if(TARGET dsi_test_driver)
  ferrow_bench(bench_cursor ${CMAKE_CURRENT_LIST_DIR}/bench_cursor.cpp LIBS ODBC dsi_test_driver)
endif()
