# Interval values in both directions: results into every C type, parameters
# into text, intervals and numbers. The padding switch is process-wide and
# runs in a program of its own.
ferrow_test(support_interval_result_conversion_test
  ${CMAKE_CURRENT_LIST_DIR}/interval_result_conversion_test.cpp
  LIBS Support)
ferrow_test(support_interval_parameter_conversion_test
  ${CMAKE_CURRENT_LIST_DIR}/interval_parameter_conversion_test.cpp
  LIBS Support)
ferrow_test(support_interval_padding_test
  ${CMAKE_CURRENT_LIST_DIR}/interval_padding_test.cpp
  LIBS Support)
ferrow_test(support_interval_parameter_builder_test
  ${CMAKE_CURRENT_LIST_DIR}/interval_parameter_builder_test.cpp
  LIBS Support)
