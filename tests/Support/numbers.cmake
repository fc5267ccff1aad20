# The number converter, the conversion utilities and the value-to-text helpers.
ferrow_test(support_number_test
  ${CMAKE_CURRENT_LIST_DIR}/number_parse_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_float_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_random_input_test.cpp
  LIBS Support)
# Sets LC_NUMERIC (and possibly LOCPATH) in its process; restored per test.
ferrow_test(support_number_locale_test ${CMAKE_CURRENT_LIST_DIR}/number_locale_test.cpp LIBS Support)
