ferrow_test(support_stack_bounds_tests ${CMAKE_CURRENT_LIST_DIR}/stack_bounds_test.cpp LIBS Support)
