# The driver from the first environment to the last, and environments. No
# shared fixture: the driver starts and stops the shared singletons itself.
# CTest runs each test in a process of its own.
ferrow_test(odbc_driver_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_life_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment_test.cpp
  LIBS ODBC dsi_test_driver ${CMAKE_DL_LIBS})
target_include_directories(odbc_driver_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_driver_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
# SQLAllocHandle and SQLFreeHandle through the exported functions: the
# library state is process-wide, so CTest runs each test in a process of its
# own.
ferrow_test(odbc_handle_exports_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handle_exports_test.cpp
  LIBS ODBC dsi_test_driver)
target_include_directories(odbc_handle_exports_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_handle_exports_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
# The diagnostic exports, ANSI and wide, on handles made through the exported
# functions.
ferrow_test(odbc_diag_exports_tests
  ${CMAKE_CURRENT_LIST_DIR}/driver_testing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diag_exports_test.cpp
  LIBS ODBC dsi_test_driver)
target_include_directories(odbc_diag_exports_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_compile_definitions(odbc_diag_exports_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
