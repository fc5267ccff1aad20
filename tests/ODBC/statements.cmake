# Statements: the statement object, its entry frame and states, over the test
# driver and a real driver, environment and connection.
ferrow_test(odbc_statement_tests
  ${CMAKE_CURRENT_LIST_DIR}/statement_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)

# SQLCancel from other threads against running statement functions.
ferrow_test(odbc_statement_cancel_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/statement_cancel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)

# The room a statement keeps for its states, from several threads.
ferrow_test(odbc_statement_state_room_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/statement_state_room_test.cpp
  LIBS ODBC)

# Step messages: the program exports the step hook the driver looks up in the
# running program, and plays the host harness.
ferrow_test(odbc_statement_steps_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/statement_steps_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
set_target_properties(odbc_statement_steps_tests PROPERTIES ENABLE_EXPORTS ON)

# Describing columns and parameters through the statement functions.
ferrow_test(odbc_describe_tests
  ${CMAKE_CURRENT_LIST_DIR}/describe_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)

# The state machine: every function in every state, and the transitions.
ferrow_test(odbc_statement_states_tests
  ${CMAKE_CURRENT_LIST_DIR}/statement_states_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)

# Preparing and running catalog functions through the statement functions.
ferrow_test(odbc_statement_execution_tests
  ${CMAKE_CURRENT_LIST_DIR}/statement_execution_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)

# SQLCancel from another thread while SQLExecute runs.
ferrow_test(odbc_statement_execution_cancel_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/statement_execution_cancel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)

# Fetching through the cursor states.
ferrow_test(odbc_statement_fetch_tests
  ${CMAKE_CURRENT_LIST_DIR}/statement_fetch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_testbed.cpp
  LIBS odbc_test_fixture dsi_test_driver)
