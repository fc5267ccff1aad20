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
