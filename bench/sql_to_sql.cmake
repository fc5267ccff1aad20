# SQL-to-SQL conversion per value: SINTEGER to SBIGINT and DOUBLE to SINTEGER
# (within 5 ns, beside a plain cast), "12345" in a VARCHAR to SINTEGER (within
# 100 ns, beside std::from_chars) and 64 KiB of UTF-8 into UTF-16LE (within 10%
# of the stream converter alone); DOUBLE, SBIGINT and TIMESTAMP into VARCHAR
# (within 150, 30 and 80 ns, beside std::to_chars and hand-written digits).
ferrow_bench(bench_sql_to_sql ${CMAKE_CURRENT_LIST_DIR}/bench_sql_to_sql.cpp LIBS Support)
target_include_directories(bench_sql_to_sql PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
