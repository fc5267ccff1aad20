# Files: the file interface, the binary and text files and the file-system
# helpers.
ferrow_test(support_file_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/file_binary_matrix_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_binary_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_system_test.cpp
  LIBS Support)

# The trace lines: tracing is read once at load, so these run in a process of
# their own with the trace going to a file (not discovered).
ferrow_test_program(support_file_traced ${CMAKE_CURRENT_LIST_DIR}/file_traced_test.cpp LIBS Support)
ferrow_test_in_env(support_file_traced support_file_traced "FileTracedTest.*"
  "HK7FZ=4f:${CMAKE_CURRENT_BINARY_DIR}/file_traced.log")
