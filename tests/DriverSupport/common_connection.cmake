# The common connection base through a recording product connection, on a
# driver with the project's message files.
ferrow_test(ds_common_connection_tests ${CMAKE_CURRENT_LIST_DIR}/common_connection_test.cpp LIBS DriverSupport)
target_include_directories(ds_common_connection_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
                           ${PROJECT_SOURCE_DIR}/tests/Support)
target_compile_definitions(ds_common_connection_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
