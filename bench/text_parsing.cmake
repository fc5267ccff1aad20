# Character columns parsed into C buffers through their converters:
# "12345" into SQL_C_SLONG (under 60 ns, beside std::from_chars), a
# timestamp into SQL_C_TYPE_TIMESTAMP (under 80 ns, beside std::from_chars
# over its fields), wide values without a heap allocation.
ferrow_bench(bench_text_parsing ${CMAKE_CURRENT_LIST_DIR}/bench_text_parsing.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp LIBS Support)
target_include_directories(bench_text_parsing PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
