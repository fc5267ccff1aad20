# Dates, times and timestamps between SQL values and application buffers in
# both directions; the zero-fraction switches in a program of their own.
ferrow_test(support_datetime_conversion_test
  ${CMAKE_CURRENT_LIST_DIR}/datetime_conversion_test.cpp
  LIBS Support)
ferrow_test(support_datetime_zero_fraction_test
  ${CMAKE_CURRENT_LIST_DIR}/datetime_zero_fraction_test.cpp
  LIBS Support)
