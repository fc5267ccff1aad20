# The task-routed and direct statement exports as an application calls them.
# The library state is process-wide, so CTest runs each test in a process of
# its own.
ferrow_test(odbc_task_exports_tests
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_exports_test.cpp
  THREADS
  LIBS ODBC dsi_test_driver)
target_include_directories(odbc_task_exports_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_task_exports_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
