# The task container and a task's run on the shared pool.
ferrow_test(odbc_task_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/task_container_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
# The dispatch of task-routed calls with test task classes.
ferrow_test(odbc_dispatch_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/dispatch_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
