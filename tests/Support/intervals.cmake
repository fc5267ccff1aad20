# The interval value classes: parsing, text, comparison and arithmetic.
ferrow_test(support_interval_test
  ${CMAKE_CURRENT_LIST_DIR}/interval_fields_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interval_seconds_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interval_random_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interval_exact_hash_test.cpp
  LIBS Support)
