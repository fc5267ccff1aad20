ferrow_test(support_abort_tests ${CMAKE_CURRENT_LIST_DIR}/AbortTests.cpp LIBS Support)

# The same abort with tracing switched on at load: its own process, not discovered.
add_executable(support_abort_traced ${CMAKE_CURRENT_LIST_DIR}/AbortTracedTests.cpp)
target_link_libraries(support_abort_traced PRIVATE Support GTest::gtest GTest::gtest_main ferrow_warnings)
ferrow_test_in_env(support_abort_traced support_abort_traced "TavroAbortTracedDeath.*" "HK7FZ=1")
set_tests_properties(support_abort_traced PROPERTIES FAIL_REGULAR_EXPRESSION "Running 0 tests")
