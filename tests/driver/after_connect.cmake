# What a connect derives once the session is open, against the test server
# in this process; the current-database manager's recogniser and its lock
# order under threads.
ferrow_test(drune_after_connect_tests ${CMAKE_CURRENT_SOURCE_DIR}/after_connect_test.cpp
  LIBS driver ferrow_testserver)
target_include_directories(drune_after_connect_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/Support
  ${PROJECT_SOURCE_DIR}/tests/DSI)
target_compile_definitions(drune_after_connect_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
ferrow_test(drune_after_connect_threads_tests THREADS ${CMAKE_CURRENT_SOURCE_DIR}/after_connect_threads_test.cpp
  LIBS driver)
target_compile_definitions(drune_after_connect_threads_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
