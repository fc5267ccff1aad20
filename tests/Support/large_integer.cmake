# LargeInteger: edge cases and the Boost.Multiprecision oracle (header only).
find_package(Boost 1.74 REQUIRED)
ferrow_test(large_integer_tests
  ${CMAKE_CURRENT_LIST_DIR}/large_integer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/large_integer_oracle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/large_integer_alloc_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp
  LIBS Support Boost::headers)
# The oracle test reaches the internal arithmetic kernels directly.
target_include_directories(large_integer_tests PRIVATE ${PROJECT_SOURCE_DIR}/Support)
