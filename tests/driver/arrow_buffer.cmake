# The Arrow row-set buffer over batches and files of the test server's writer.
ferrow_test(drune_arrow_buffer_tests ${CMAKE_CURRENT_LIST_DIR}/arrow_row_set_buffer_test.cpp
  LIBS driver ferrow_testserver)
target_include_directories(drune_arrow_buffer_tests PRIVATE ${PROJECT_SOURCE_DIR}/testserver)

# End to end: the test server's columnar, Arrow and LZ4 Arrow results of one
# query through the buffer, over Thrift's own client in this process.
ferrow_test(drune_arrow_end_to_end_tests EXTENSION_PROFILE THREADS ${CMAKE_CURRENT_LIST_DIR}/arrow_end_to_end_test.cpp
  LIBS driver ferrow_testserver)
target_include_directories(drune_arrow_end_to_end_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/testserver)
