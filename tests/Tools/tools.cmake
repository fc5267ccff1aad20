# Tools layer: buffer, copies and formatting, CityHash32, uuid_gen, hex dumps
# and error names (none of which depends on the trace setting).
ferrow_test(tools_tests
  ${CMAKE_CURRENT_LIST_DIR}/BufferTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormatTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CityHashTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UuidTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HexDumpAndErrnameTests.cpp
  LIBS Tools)
