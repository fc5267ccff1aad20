# Integer, bit and exact numeric conversions in both directions. The text
# writers' switch changes run in a program of their own: the switches are
# process-wide.
ferrow_test(support_integer_conversion_test
  ${CMAKE_CURRENT_LIST_DIR}/integer_conversion_test.cpp
  LIBS Support)
ferrow_test(support_exact_numeric_conversion_test
  ${CMAKE_CURRENT_LIST_DIR}/exact_numeric_conversion_test.cpp
  LIBS Support)
ferrow_test(support_numeric_text_switches_test
  ${CMAKE_CURRENT_LIST_DIR}/numeric_text_switches_test.cpp
  LIBS Support)
