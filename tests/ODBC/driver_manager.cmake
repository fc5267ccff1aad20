# Programs that link the real unixODBC driver manager as applications do and
# load the test driver library through it. unixODBC keeps what it read of its
# files and of the driver it loaded in its own statics and frees none of it:
# the leak checker is off in these processes. iODBC's programs are in
# iodbc.cmake.
find_path(FERROW_ODBC_INCLUDE_DIR sql.h)
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)

# ferrow_driver_manager_program(PROGRAM): what a program driving the test
# driver library through a driver manager needs to find it and its messages.
function(ferrow_driver_manager_program program)
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common ${FERROW_ODBC_INCLUDE_DIR})
  target_compile_definitions(${program} PRIVATE
    FERROW_TEST_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbctest>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
  add_dependencies(${program} ferrowodbctest)
endfunction()

# ferrow_unixodbc_test(NAME SOURCE [THREADS]): such a program on unixODBC.
function(ferrow_unixodbc_test name source)
  ferrow_test_program(${name} ${source} ${ARGN} LIBS ${FERROW_UNIXODBC_LIBRARY})
  # 77: a crash of the driver manager's own that the test can tell apart.
  set(properties ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" SKIP_RETURN_CODE 77)
  ferrow_test_labels(labels ${name})
  if(labels)
    list(APPEND properties LABELS ${labels})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  ferrow_driver_manager_program(${name})
endfunction()

# The driver loaded and released; an application's road in both forms, with
# a blocking execution cancelled from another thread; round trips over the
# sample tables; descriptor, information and cursor-name calls; statement
# attributes set on a connection by ANSI, wide and ODBC 2 applications.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(odbc_driver_manager_tests ${CMAKE_CURRENT_LIST_DIR}/driver_manager_test.cpp)
  ferrow_unixodbc_test(odbc_driver_manager_calls_tests ${CMAKE_CURRENT_LIST_DIR}/driver_manager_calls_test.cpp
    THREADS)
  ferrow_unixodbc_test(odbc_driver_manager_round_trip_tests
    ${CMAKE_CURRENT_LIST_DIR}/driver_manager_round_trip_test.cpp)
  ferrow_unixodbc_test(odbc_driver_manager_direct_tests ${CMAKE_CURRENT_LIST_DIR}/driver_manager_direct_test.cpp)
  ferrow_unixodbc_test(odbc_driver_manager_attributes_tests
    ${CMAKE_CURRENT_LIST_DIR}/driver_manager_attributes_test.cpp)
  # The sample data in bulk (SampleBulk=1) against the same row by row.
  ferrow_unixodbc_test(odbc_driver_manager_bulk_tests ${CMAKE_CURRENT_LIST_DIR}/driver_manager_bulk_test.cpp)
endif()
