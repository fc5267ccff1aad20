# Text parsed into numbers, bits, GUIDs, bytes, dates, times and intervals,
# and the binary and GUID values in both directions.
ferrow_test(support_text_to_number_test
  ${CMAKE_CURRENT_LIST_DIR}/text_to_number_test.cpp
  LIBS Support)
ferrow_test(support_text_to_datetime_test
  ${CMAKE_CURRENT_LIST_DIR}/text_to_datetime_test.cpp
  LIBS Support)
ferrow_test(support_text_parameter_functor_test
  ${CMAKE_CURRENT_LIST_DIR}/text_parameter_functor_test.cpp
  LIBS Support)
ferrow_test(support_text_to_interval_test
  ${CMAKE_CURRENT_LIST_DIR}/text_to_interval_test.cpp
  LIBS Support)
ferrow_test(support_binary_guid_value_test
  ${CMAKE_CURRENT_LIST_DIR}/binary_guid_value_test.cpp
  LIBS Support)
ferrow_test(support_text_result_converter_test
  ${CMAKE_CURRENT_LIST_DIR}/text_result_converter_test.cpp
  LIBS Support)
# Random and mutated text through every parser, each value in a buffer of
# exactly its length: run under the address sanitizer by scripts/test.sh.
ferrow_test(support_text_parser_fuzz_test
  ${CMAKE_CURRENT_LIST_DIR}/text_parser_fuzz_test.cpp
  LIBS Support)
