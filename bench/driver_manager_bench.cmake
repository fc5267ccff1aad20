# ferrow_driver_manager_bench(NAME SOURCE): a benchmark that loads the test
# driver and Debian's SQLite ODBC driver (its reference) through unixODBC.
include_guard(GLOBAL)
function(ferrow_driver_manager_bench name source)
  find_file(FERROW_SQLITE_ODBC_DRIVER libsqlite3odbc.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc NO_DEFAULT_PATH)
  set(sqlite_odbc_driver "")
  if(FERROW_SQLITE_ODBC_DRIVER)
    set(sqlite_odbc_driver ${FERROW_SQLITE_ODBC_DRIVER})
  endif()
  ferrow_bench(${name} ${source} LIBS ${FERROW_UNIXODBC_LIBRARY})
  ferrow_driver_manager_program(${name})
  target_compile_definitions(${name} PRIVATE FERROW_SQLITE_ODBC_DRIVER="${sqlite_odbc_driver}")
endfunction()
