# SELECT over the test driver's 1000-row sample table through unixODBC with
# two bound columns, beside the same loop through Debian's SQLite ODBC driver
# (targets: rowset 1 at least 3 times the reference's rows per second,
# rowset 100 at most 100 ns per row).
if(TARGET ferrowodbctest AND FERROW_UNIXODBC_LIBRARY)
  find_file(FERROW_SQLITE_ODBC_DRIVER libsqlite3odbc.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc NO_DEFAULT_PATH)
  if(NOT FERROW_SQLITE_ODBC_DRIVER)
    set(sqlite_odbc_driver "")
  else()
    set(sqlite_odbc_driver ${FERROW_SQLITE_ODBC_DRIVER})
  endif()
  ferrow_bench(bench_driver_manager_fetch ${CMAKE_CURRENT_LIST_DIR}/bench_driver_manager_fetch.cpp
    LIBS ${FERROW_UNIXODBC_LIBRARY})
  ferrow_driver_manager_program(bench_driver_manager_fetch)
  target_compile_definitions(bench_driver_manager_fetch PRIVATE FERROW_SQLITE_ODBC_DRIVER="${sqlite_odbc_driver}")
endif()
