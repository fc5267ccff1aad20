# Conditions materialized from SQL text over 1 million generated rows beside
# SQLite's WHERE over the same rows (target: at least half SQLite's rows per
# second, no allocation per row), and materializing a 10,000-item IN list
# beside parsing and building its statement (target: less time); it needs
# the tests' in-memory engine and row oracle. Run by hand:
# build/<dir>/bench/bench_materializer_conditions
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_materializer_conditions ${CMAKE_CURRENT_LIST_DIR}/bench_materializer_conditions.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp
    LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine GTest::gtest)
  target_include_directories(bench_materializer_conditions PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
