# Tools layer: buffer, copies and formatting, CityHash32, uuid_gen, hex dumps
# and error names (none of which depends on the trace setting).
ferrow_test(tools_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/buffer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cityhash_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uuid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hexdump_errname_test.cpp
  LIBS Tools)
