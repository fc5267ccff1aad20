# The test driver with its connections on the common connection base, linked
# as a driver library and loaded by the real unixODBC driver manager (found
# by tests/ODBC). unixODBC frees nothing of what it keeps: no leak checker.
ferrow_driver_library(ferrowdstest $<TARGET_OBJECTS:dsi_test_driver>
  ${CMAKE_CURRENT_LIST_DIR}/dsdriver/CommonTestConnection.cpp EXPORTS ODBC LIBS DriverSupport DSI)
target_include_directories(ferrowdstest PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI/testdriver)

if(FERROW_UNIXODBC_LIBRARY)
  ferrow_test_program(ds_driver_manager_tests ${CMAKE_CURRENT_LIST_DIR}/driver_manager_test.cpp
    LIBS ${FERROW_UNIXODBC_LIBRARY})
  target_include_directories(ds_driver_manager_tests PRIVATE ${FERROW_ODBC_INCLUDE_DIR})
  target_compile_definitions(ds_driver_manager_tests PRIVATE
    FERROW_DS_TEST_DRIVER_LIBRARY="$<TARGET_FILE:ferrowdstest>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
  add_dependencies(ds_driver_manager_tests ferrowdstest)
  gtest_discover_tests(ds_driver_manager_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
