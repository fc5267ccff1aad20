# A statement's warning read with SQLGetDiagRec through unixODBC from stacks
# of 1 to 6,000 frames, beside the same read through Debian's SQLite ODBC
# driver (target: a few microseconds a call at every depth).
if(TARGET ferrowodbctest AND FERROW_UNIXODBC_LIBRARY)
  find_file(FERROW_SQLITE_ODBC_DRIVER libsqlite3odbc.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc NO_DEFAULT_PATH)
  if(NOT FERROW_SQLITE_ODBC_DRIVER)
    set(sqlite_odbc_driver "")
  else()
    set(sqlite_odbc_driver ${FERROW_SQLITE_ODBC_DRIVER})
  endif()
  ferrow_bench(bench_driver_manager_diagnostics ${CMAKE_CURRENT_LIST_DIR}/bench_driver_manager_diagnostics.cpp
    LIBS ${FERROW_UNIXODBC_LIBRARY})
  ferrow_driver_manager_program(bench_driver_manager_diagnostics)
  target_compile_definitions(bench_driver_manager_diagnostics PRIVATE
    FERROW_SQLITE_ODBC_DRIVER="${sqlite_odbc_driver}")
endif()
