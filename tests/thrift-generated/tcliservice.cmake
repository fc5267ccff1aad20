# The generated TCLIService protocol: byte images of what the driver writes,
# the presence rules of what it reads, the call framing of the client over
# canned replies, the name maps and constants, and swap.
ferrow_test(tcliservice_tests
  ${CMAKE_CURRENT_LIST_DIR}/tcli_write_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tcli_read_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tcli_client_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tcli_constants_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tcli_recycled_list_test.cpp
  LIBS thrift-generated)
