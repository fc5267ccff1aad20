# Diagnostic states, localizable diagnostics, the exception family and the
# owning holders.
ferrow_test(support_diag_tests
  ${CMAKE_CURRENT_LIST_DIR}/diag_states_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diag_localizable_test.cpp
  LIBS Support)
ferrow_test(support_exceptions_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/exceptions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exceptions_holders_test.cpp
  LIBS Support)

# The trace lines written on the way: tracing is read once at load, so these
# run in a process of their own with the trace going to a file (not discovered).
ferrow_test_program(support_exceptions_traced ${CMAKE_CURRENT_LIST_DIR}/exceptions_traced_test.cpp LIBS Support)
ferrow_test_in_env(support_exceptions_traced support_exceptions_traced "TracedTest.*"
  "HK7FZ=2f:${CMAKE_CURRENT_BINARY_DIR}/exceptions_traced.log")
