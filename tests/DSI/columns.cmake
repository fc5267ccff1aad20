# Columns and column lists, hashing and the binary collation, and the output
# columns of catalog results.
ferrow_test(dsi_columns_tests
  ${CMAKE_CURRENT_LIST_DIR}/columns_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hashing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_columns_test.cpp
  LIBS DSI)

# The default collation shared across threads.
ferrow_test(dsi_default_collation_threads_tests
  ${CMAKE_CURRENT_LIST_DIR}/default_collation_threads_test.cpp
  THREADS LIBS DSI)
