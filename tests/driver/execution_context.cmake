# The records of one execution: the query execution context, the current-row
# context, the result-file download record, the Boolean column preparer and
# the backend client's base.
ferrow_test(driver_execution_context_tests
  ${CMAKE_CURRENT_LIST_DIR}/query_execution_context_test.cpp
  LIBS driver)

# The cancel flag set by another thread while the context reads it.
ferrow_test(driver_cancel_flag_threads_tests
  ${CMAKE_CURRENT_LIST_DIR}/cancel_flag_threads_test.cpp
  THREADS LIBS driver)
