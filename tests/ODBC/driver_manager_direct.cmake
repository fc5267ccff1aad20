# The descriptor, information and cursor-name calls of applications through
# the real driver managers: unixODBC (2-byte wide text), linked as
# applications do, with the leak checker off (unixODBC never frees what it
# caches in its statics); iODBC's programs are in iodbc.cmake.
find_path(FERROW_ODBC_INCLUDE_DIR sql.h)
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)

function(ferrow_driver_manager_program program)
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common ${FERROW_ODBC_INCLUDE_DIR})
  target_compile_definitions(${program} PRIVATE
    FERROW_TEST_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbctest>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
  add_dependencies(${program} ferrowodbctest)
endfunction()

if(FERROW_UNIXODBC_LIBRARY)
  ferrow_test_program(odbc_driver_manager_direct_tests ${CMAKE_CURRENT_LIST_DIR}/driver_manager_direct_test.cpp
    LIBS ${FERROW_UNIXODBC_LIBRARY})
  gtest_discover_tests(odbc_driver_manager_direct_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  ferrow_driver_manager_program(odbc_driver_manager_direct_tests)
endif()
