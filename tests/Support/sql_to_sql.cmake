# SQL-to-SQL converters through the converter factory's table: the contract of
# every cell, identity copies and transcoding, numbers, exact decimals and
# text into numbers.
ferrow_test(support_sql_to_sql_test
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_contract_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_numeric_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_exact_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_number_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_binary_guid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_datetime_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_interval_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp
  LIBS Support)
# The table's transcription, compared pair by pair.
target_compile_definitions(support_sql_to_sql_test PRIVATE
  FERROW_SQL_TO_SQL_TABLE="${CMAKE_CURRENT_LIST_DIR}/sql_to_sql_table.txt")
