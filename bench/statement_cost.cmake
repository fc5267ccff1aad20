# What one statement and one connection cost an application through unixODBC
# and the product library, heartbeat on as users run it, against the
# loopback test server: a one-row query beside the generated client making
# the same calls (target within 2x); the one-row query on a table run
# synchronously on the native and the default road beside the generated
# client sending the same text (at most its time; its client instructions,
# within 2x, counted by statement_cost_callgrind.sh); the 10,000th
# statement of a run beside the 100th (within 1.1x); the per-row fetch loop
# over 1,000-row statements beside Debian's SQLite ODBC driver (at most its
# time per row); connect and
# disconnect (client CPU under 1 ms per cycle); the server calls of a
# one-row statement on a table at V10 on the default road after its first
# run, beside the text as written (as many, GetColumns none); a statement the
# server keeps running 5, 50 and 500 ms, asynchronous beside synchronous, on
# both profiles (within 10% of the hold or 2 ms past it).
if(FERROW_UNIXODBC_LIBRARY)
  find_file(FERROW_SQLITE_ODBC_LIBRARY libsqlite3odbc.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc NO_DEFAULT_PATH)
  if(FERROW_SQLITE_ODBC_LIBRARY)
    set(sqlite_odbc_library ${FERROW_SQLITE_ODBC_LIBRARY})
  else()
    set(sqlite_odbc_library "")
  endif()
  ferrow_bench(bench_statement_cost ${CMAKE_CURRENT_LIST_DIR}/bench_statement_cost.cpp
    LIBS ferrow_testserver thrift-generated ${FERROW_UNIXODBC_LIBRARY} GTest::gtest)
  target_include_directories(bench_statement_cost PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(bench_statement_cost PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/"
    FERROW_SQLITE_ODBC_DRIVER="${sqlite_odbc_library}"
    FERROW_HS2_SERVER_PROGRAM="$<TARGET_FILE:ferrow-hs2-server>")
  add_dependencies(bench_statement_cost ferrowodbc64 ferrow-hs2-server)
endif()
