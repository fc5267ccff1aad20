# The test driver library loaded by the real unixODBC driver manager, which
# the program links as applications do. unixODBC keeps what it read of its
# files and of the driver it loaded in its own statics and frees none of it:
# the leak checker is off in these processes. The program on iODBC, which
# keeps no such cache, checks the driver's own memory on the same road.
find_path(FERROW_ODBC_INCLUDE_DIR sql.h)
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_test_program(odbc_driver_manager_tests ${CMAKE_CURRENT_LIST_DIR}/driver_manager_test.cpp
    LIBS ${FERROW_UNIXODBC_LIBRARY})
  gtest_discover_tests(odbc_driver_manager_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  target_include_directories(odbc_driver_manager_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
                             ${FERROW_ODBC_INCLUDE_DIR})
  target_compile_definitions(odbc_driver_manager_tests PRIVATE
    FERROW_TEST_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbctest>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
  add_dependencies(odbc_driver_manager_tests ferrowodbctest)

  ferrow_test_program(odbc_driver_manager_calls_tests ${CMAKE_CURRENT_LIST_DIR}/driver_manager_calls_test.cpp
    LIBS ${FERROW_UNIXODBC_LIBRARY})
  gtest_discover_tests(odbc_driver_manager_calls_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  target_include_directories(odbc_driver_manager_calls_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
                             ${FERROW_ODBC_INCLUDE_DIR})
  target_compile_definitions(odbc_driver_manager_calls_tests PRIVATE
    FERROW_TEST_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbctest>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
  add_dependencies(odbc_driver_manager_calls_tests ferrowodbctest)
endif()

