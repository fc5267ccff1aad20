# Connection settings: the request handed to the data store and the settings
# log lines, run with the trace channel writing to a file so that the trace
# is searched for secrets too.
ferrow_test_program(odbc_settings_request_tests ${CMAKE_CURRENT_LIST_DIR}/settings_request_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
ferrow_test_in_env(odbc_settings_request odbc_settings_request_tests "*"
  "HK7FZ=4f:${CMAKE_CURRENT_BINARY_DIR}/settings_request_trace.log")

# The DSN reader on the driver managers' real installer libraries, loaded at
# run time as the driver loads them: one process per library, and one per
# way of finding the function (the running program already has it; no
# candidate has it until the settings are mended). The reader keeps the
# library process-wide, and the installer libraries keep the places of their
# files, hence a process each.
ferrow_test_program(odbc_ini_reader_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/ini_reader_test.cpp
  LIBS ODBC ${CMAKE_DL_LIBS})
target_include_directories(odbc_ini_reader_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/Support)
# unixODBC caches what it reads in its own statics and frees none of it; the
# library stays loaded for the process, but the leak checker is kept off for
# it. The processes on iODBC, which keeps no cache, check the reader's own
# memory under the same code paths.
set(unixodbc_leaks "ASAN_OPTIONS=detect_leaks=0")
ferrow_test_in_env(odbc_ini_reader_unixodbc odbc_ini_reader_tests "IniReaderTest.*"
  "FERROW_TEST_INSTALLER=libodbcinst.so.2" "HK7FZ=4f:${CMAKE_CURRENT_BINARY_DIR}/ini_reader_unixodbc.log"
  ${unixodbc_leaks})
ferrow_test_in_env(odbc_ini_reader_iodbc odbc_ini_reader_tests "IniReaderTest.*"
  "FERROW_TEST_INSTALLER=libiodbcinst.so.2" "HK7FZ=4f:${CMAKE_CURRENT_BINARY_DIR}/ini_reader_iodbc.log")
ferrow_test_in_env(odbc_ini_reader_iodbc_long_values odbc_ini_reader_tests "IniReaderLongValueTest.*"
  "FERROW_TEST_INSTALLER=libiodbcinst.so.2" "FERROW_TEST_LONG_VALUES=1")
ferrow_test_in_env(odbc_ini_reader_from_process odbc_ini_reader_tests "IniReaderFromProcessTest.*"
  "FERROW_TEST_INSTALLER=libodbcinst.so.2" ${unixodbc_leaks})
ferrow_test_in_env(odbc_ini_reader_mended odbc_ini_reader_tests "IniReaderMendedTest.*"
  "FERROW_TEST_INSTALLER=libodbcinst.so.2" ${unixodbc_leaks})
