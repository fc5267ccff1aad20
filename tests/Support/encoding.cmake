# Encoding table, encoding names and size helpers.
ferrow_test(support_encoding_test ${CMAKE_CURRENT_LIST_DIR}/encoding_test.cpp LIBS Support)

# Trace lines of the name lookups: the trace setting is read once at load, so
# these run in their own process with the trace sent to a file.
ferrow_test_program(support_encoding_trace_test ${CMAKE_CURRENT_LIST_DIR}/encoding_trace_test.cpp LIBS Support)
ferrow_test_in_env(support_encoding_trace support_encoding_trace_test "EncodingTrace.*"
  "HK7FZ=1f:${CMAKE_CURRENT_BINARY_DIR}/encoding_trace.log")
