# Building, after parsing, an INSERT ... VALUES of 1,000 rows of 20 values
# through the insertion-table builder (target: within 2x of the parse) and a
# PIVOT of 2 aggregates over 50 IN entries (target: within 3x), each beside
# the parse of the same text; run by hand:
# build/<dir>/bench/bench_ae_statement_kinds
if(TARGET sqlengine_memory_engine AND TARGET dsi_test_driver)
  ferrow_bench(bench_ae_statement_kinds ${CMAKE_CURRENT_LIST_DIR}/bench_ae_statement_kinds.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine GTest::gtest)
  target_include_directories(bench_ae_statement_kinds PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine)
endif()
