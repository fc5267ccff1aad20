# Tools periphery: sockets on loopback, the row store and the step channel.
ferrow_test(tools_periphery_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/sock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rowstore_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/step_test.cpp
  LIBS Tools)

# The socket layer under a level-4 trace written to a file, which the test
# reads back. The trace setting is read once at load: a process of its own.
ferrow_test_program(tools_sock_trace ${CMAKE_CURRENT_LIST_DIR}/sock_trace_test.cpp LIBS Tools)
set(FERROW_SOCK_TRACE_FILE ${CMAKE_CURRENT_BINARY_DIR}/sock_trace/sock_trace.log)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/sock_trace)
ferrow_test_in_env(tools_sock_trace.count_only tools_sock_trace "SockTrace.*"
                   "HK7FZ=4f:${FERROW_SOCK_TRACE_FILE}")
