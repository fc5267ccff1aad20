# The rotating log-file writer.
ferrow_test(support_file_handler_test THREADS ${CMAKE_CURRENT_LIST_DIR}/file_handler_test.cpp LIBS Support)
