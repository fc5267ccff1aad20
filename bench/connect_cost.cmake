# An application's connect and disconnect through unixODBC and the product
# library over binary, SASL, TLS and HTTP against the test server run as a
# child, each beside psqlODBC's against a PostgreSQL 15 server the program
# starts itself (the TLS cycle beside psqlODBC's over TLS); under callgrind
# (bench/connect_cost_callgrind.sh) the instructions of each cycle. Targets:
# a binary cycle at most psqlODBC's instructions, a TLS cycle within 4x of a
# binary one.
if(FERROW_UNIXODBC_LIBRARY)
  find_file(FERROW_PSQL_ODBC_LIBRARY psqlodbcw.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc NO_DEFAULT_PATH)
  if(FERROW_PSQL_ODBC_LIBRARY)
    set(psql_odbc_library ${FERROW_PSQL_ODBC_LIBRARY})
  else()
    set(psql_odbc_library "")
  endif()
  # Its own main: under valgrind it counts instead of timing.
  add_executable(bench_connect_cost ${CMAKE_CURRENT_LIST_DIR}/bench_connect_cost.cpp)
  target_link_libraries(bench_connect_cost PRIVATE ${FERROW_UNIXODBC_LIBRARY} GTest::gtest benchmark::benchmark
    OpenSSL::SSL
    ferrow_warnings)
  target_include_directories(bench_connect_cost PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(bench_connect_cost PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/"
    FERROW_HS2_SERVER_PROGRAM="$<TARGET_FILE:ferrow-hs2-server>"
    FERROW_PSQL_ODBC_DRIVER="${psql_odbc_library}")
  add_dependencies(bench_connect_cost ferrowodbc64 ferrow-hs2-server)
endif()
