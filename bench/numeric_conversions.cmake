# Numeric result cells through the SQL-to-C converter: INTEGER into
# SQL_C_SLONG (under 10 ns), BIGINT into SQL_C_CHAR (under 40 ns),
# DECIMAL(18,4) into SQL_C_CHAR (under 250 ns) and SQL_C_NUMERIC (under
# 200 ns), without heap allocations, each beside its plain reference.
ferrow_bench(bench_numeric_conversions ${CMAKE_CURRENT_LIST_DIR}/bench_numeric_conversions.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp LIBS Support ICU::uc)
target_include_directories(bench_numeric_conversions PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/Support)
