# Connections: their attribute stores, transactions, the connection object
# and its states, over the test driver and a real driver and environment.
set(FERROW_CONNECTION_TEST_BED ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp)
ferrow_test(odbc_connection_tests
  ${CMAKE_CURRENT_LIST_DIR}/connection_attributes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statement_attributes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transaction_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_states_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment_connections_test.cpp
  ${FERROW_CONNECTION_TEST_BED}
  LIBS odbc_test_fixture dsi_test_driver)

# Statement allocation and release racing connection attributes.
ferrow_test(odbc_connection_threads_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/connection_threads_test.cpp
  ${FERROW_CONNECTION_TEST_BED}
  LIBS odbc_test_fixture dsi_test_driver)

# The connection's entry methods. The program is the host of the step hook,
# found by name in the running program, hence its exported symbols.
ferrow_test(odbc_connection_entry_tests
  ${CMAKE_CURRENT_LIST_DIR}/connection_entry_test.cpp
  ${FERROW_CONNECTION_TEST_BED}
  LIBS odbc_test_fixture dsi_test_driver)
set_target_properties(odbc_connection_entry_tests PROPERTIES ENABLE_EXPORTS ON)

# Connecting through the connection's states: the settings of a connect
# attempt, connect, browse and disconnect, and the secrets that must stay out
# of the log and the trace. Data sources are read through iODBC's installer
# library, which keeps nothing of its own once a driver unloads it.
ferrow_test_program(odbc_connect_tests
  ${CMAKE_CURRENT_LIST_DIR}/connect_test.cpp
  ${FERROW_CONNECTION_TEST_BED}
  LIBS odbc_test_fixture dsi_test_driver)
ferrow_test_in_env(odbc_connect odbc_connect_tests "*"
  "FERROW_TEST_INSTALLER=libiodbcinst.so.2" "HK7FZ=4:${CMAKE_CURRENT_BINARY_DIR}/connect_trace.log")
# The same with wide text of four bytes a code unit, as under iODBC.
ferrow_test_in_env(odbc_connect_utf32 odbc_connect_tests "*"
  "FERROW_TEST_WIDE=UTF-32" "FERROW_TEST_INSTALLER=libiodbcinst.so.2"
  "HK7FZ=4:${CMAKE_CURRENT_BINARY_DIR}/connect_trace_utf32.log")
