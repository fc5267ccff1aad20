# Parameters bound as bits and bytes: byte copies, value images, bits.
ferrow_test(support_bit_binary_parameter_test
  ${CMAKE_CURRENT_LIST_DIR}/bit_binary_parameter_test.cpp
  LIBS Support)
