# Bulk SQL-to-C conversion, 1,024-row segments, cells per second: the loop
# around a trivial functor beside memcpy (within 2x); INTEGER into SLONG,
# INTERVAL DAY into the interval structure and into SLONG (3x or more), DAY
# TO SECOND into CHAR (1.5x) and GUID into CHAR (2x), each beside the
# per-value converter over the same values. Character sources: narrow and
# wide text into SLONG and a 32-byte copy (1.3x or more), text into TIMESTAMP
# and DAY TO SECOND and UTF-16 into UTF-8 (never slower).
ferrow_bench(bench_bulk_conversion ${CMAKE_CURRENT_LIST_DIR}/bench_bulk_conversion.cpp LIBS DSI)
target_include_directories(bench_bulk_conversion PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/Support ${PROJECT_SOURCE_DIR}/tests/DSI)
