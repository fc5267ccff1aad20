# The task container and a task's run on the shared pool.
ferrow_test(odbc_task_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/task_container_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
# The dispatch of task-routed calls with test task classes.
ferrow_test(odbc_dispatch_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/dispatch_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
# The task classes of the statement, connection and catalog functions, over
# connections of the test driver whose states record what they are handed.
ferrow_test(odbc_task_class_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/statement_tasks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_tasks_test.cpp
  ${FERROW_CONNECTION_TEST_BED}
  LIBS odbc_test_fixture dsi_test_driver)
ferrow_test_in_env(odbc_task_class_utf32 odbc_task_class_tests "CatalogTasks*" "FERROW_TEST_WIDE=UTF-32")
