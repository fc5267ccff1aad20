ferrow_test(support_abort_tests ${CMAKE_CURRENT_LIST_DIR}/abort_test.cpp LIBS Support)

# The same abort with tracing switched on at load: its own process, not discovered.
ferrow_test_program(support_abort_traced ${CMAKE_CURRENT_LIST_DIR}/abort_traced_test.cpp LIBS Support)
ferrow_test_in_env(support_abort_traced support_abort_traced "TavroAbortTracedDeath.*" "HK7FZ=1")
