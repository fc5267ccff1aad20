# GUID, date, time and timestamp values.
ferrow_test(datetime_value_tests
  ${CMAKE_CURRENT_LIST_DIR}/guid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timestamp_test.cpp
  LIBS Support)
# The time-only timestamp form reads today's local date: once 14 hours east
# and once 12 hours west of UTC (POSIX zone strings, no zone files needed).
ferrow_test_in_env(timestamp_local_date_far_east datetime_value_tests "TimestampLocalDate.*" "TZ=XYZ-14")
ferrow_test_in_env(timestamp_local_date_far_west datetime_value_tests "TimestampLocalDate.*" "TZ=ABC+12")
# Counts heap allocations through its own operator new: a program of its own.
ferrow_test(value_alloc_tests ${CMAKE_CURRENT_LIST_DIR}/value_alloc_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp LIBS Support)
