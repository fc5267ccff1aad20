# Attribute values, variants, the connection-string parser and builder, and
# secret redaction.
ferrow_test(support_attributes_test
  ${CMAKE_CURRENT_LIST_DIR}/variant_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connstr_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/redaction_test.cpp
  LIBS Support)

# Secrets never reach the trace: the trace setting is read once at load, so
# this runs in its own process at level 4 with the trace going to a file.
ferrow_test_program(support_connstr_traced ${CMAKE_CURRENT_LIST_DIR}/connstr_traced_test.cpp LIBS Support)
ferrow_test_in_env(support_connstr_traced support_connstr_traced "ConnStrTraced.*"
  "HK7FZ=4f:${CMAKE_CURRENT_BINARY_DIR}/connstr_traced.log")
