# DOUBLE and TIMESTAMP result cells through their converters: into
# SQL_C_DOUBLE under 10 ns, into SQL_C_CHAR under 150 ns; TIMESTAMP into
# SQL_C_TYPE_TIMESTAMP under 15 ns and into SQL_C_CHAR under 100 ns; no heap
# allocation. References: memcpy, std::to_chars (doubles), snprintf (timestamps).
ferrow_bench(bench_float_datetime_cells ${CMAKE_CURRENT_LIST_DIR}/bench_float_datetime_cells.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp LIBS Support)
target_include_directories(bench_float_datetime_cells PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
