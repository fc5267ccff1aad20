ferrow_test(support_narrow_strings_tests ${CMAKE_CURRENT_LIST_DIR}/narrow_strings_test.cpp LIBS Support)
