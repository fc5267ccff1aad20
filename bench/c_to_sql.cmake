# One parameter value through the C-to-SQL converter: 20-byte UTF-8 text into
# a UTF-8 VARCHAR (at most 50 ns beside a 20-byte memcpy, no allocation), ASCII-
# heavy UTF-16 text into UTF-8 (300 MB/s or more, beside ICU), binary value
# images into a TIMESTAMP and a DECIMAL (at most 20 ns each, beside a memcpy
# of the image), and the bulk listener's cost per recorded row (at most
# 100 ns, beside the report alone).
ferrow_bench(bench_c_to_sql ${CMAKE_CURRENT_LIST_DIR}/bench_c_to_sql.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp LIBS Support ICU::uc)
target_include_directories(bench_c_to_sql PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
