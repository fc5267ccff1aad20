# The fuzz entry point of the result code over decoded pages (row-based,
# columnar, Arrow and LZ4), seeded from the test server.
ferrow_fuzz_target(drune_row_set_fuzz ${CMAKE_CURRENT_LIST_DIR}/row_set_fuzz.cpp
  LIBS driver ferrow_testserver CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/row_set)
target_include_directories(drune_row_set_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/testserver)
