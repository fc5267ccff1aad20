# One result cell through the SQL-to-C converter: 20-byte VARCHAR into
# SQL_C_CHAR (under 20 ns) and SQL_C_WCHAR (under 80 ns), 64 KiB transcoded
# (1 GB/s or more), beside memcpy and ICU.
ferrow_bench(bench_sql_to_c ${CMAKE_CURRENT_LIST_DIR}/bench_sql_to_c.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp LIBS Support ICU::uc)
# The heap-allocation counter the no-allocation tests use, and their value
# holders.
target_include_directories(bench_sql_to_c PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/Support)
