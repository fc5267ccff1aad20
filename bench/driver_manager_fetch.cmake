# SELECT over the test driver's 1000-row sample table through unixODBC with
# two bound columns, beside the same loop through Debian's SQLite ODBC driver
# (targets: rowset 1 at least 3 times the reference's rows per second,
# rowset 100 at most 100 ns per row).
if(TARGET ferrowodbctest AND FERROW_UNIXODBC_LIBRARY)
  include(${CMAKE_CURRENT_LIST_DIR}/driver_manager_bench.cmake)
  ferrow_driver_manager_bench(bench_driver_manager_fetch ${CMAKE_CURRENT_LIST_DIR}/bench_driver_manager_fetch.cpp)
endif()
