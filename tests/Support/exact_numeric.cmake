# Exact numeric values and the MurmurHash3 helper they hash with. Boost's
# cpp_int checks the long divisions.
find_package(Boost 1.74 REQUIRED)
ferrow_test(exact_numeric_tests
  ${CMAKE_CURRENT_LIST_DIR}/murmur_hash_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exact_numeric_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exact_numeric_scale_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exact_numeric_arith_test.cpp
  LIBS Support Boost::headers)
