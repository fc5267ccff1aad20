# Short STRING values of an ODBC temporary table grouped, de-duplicated and
# sorted through unixODBC and the product library beside Debian's SQLite ODBC
# driver over the same values (target: within 1.5x of SQLite's time, no swap
# file where the rows fit the memory limit).
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)
if(FERROW_UNIXODBC_LIBRARY)
  find_file(FERROW_SQLITE_ODBC_DRIVER libsqlite3odbc.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc NO_DEFAULT_PATH)
  if(FERROW_SQLITE_ODBC_DRIVER)
    ferrow_server_bench(bench_temp_table_text ${CMAKE_CURRENT_LIST_DIR}/bench_temp_table_text.cpp)
    target_compile_definitions(bench_temp_table_text PRIVATE FERROW_SQLITE_ODBC_DRIVER="${FERROW_SQLITE_ODBC_DRIVER}")
  endif()
endif()
