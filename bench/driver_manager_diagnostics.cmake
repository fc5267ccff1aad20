# A statement's warning read with SQLGetDiagRec through unixODBC from stacks
# of 1 to 6,000 frames, beside the same read through Debian's SQLite ODBC
# driver (target: a few microseconds a call at every depth).
if(TARGET ferrowodbctest AND FERROW_UNIXODBC_LIBRARY)
  include(${CMAKE_CURRENT_LIST_DIR}/driver_manager_bench.cmake)
  ferrow_driver_manager_bench(bench_driver_manager_diagnostics ${CMAKE_CURRENT_LIST_DIR}/bench_driver_manager_diagnostics.cpp)
endif()
