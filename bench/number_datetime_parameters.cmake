# Number and date-time parameter cells through their converters: SLONG into
# INTEGER, DOUBLE into DOUBLE and TIMESTAMP into TIMESTAMP under 30 ns;
# SBIGINT, DOUBLE and TIMESTAMP into VARCHAR under 150 ns; no heap allocation.
# References: memcpy, std::to_chars (integers and doubles), snprintf
# (timestamps).
ferrow_bench(bench_number_datetime_parameters ${CMAKE_CURRENT_LIST_DIR}/bench_number_datetime_parameters.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp LIBS Support)
target_include_directories(bench_number_datetime_parameters PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
