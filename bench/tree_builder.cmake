# Building whole statements through the tree builder's entry, each beside the
# parse of the same text: a FROM list of 20 tables with correlation names
# (target: within 3x), VALUES statements of 100 and 1,000 rows (per-row
# build time within 1.5x from the shorter to the longer), a query grouped
# by 50 expressions with a CASE of 200 and of 400 WHEN clauses beside the same
# query without GROUP BY (within 3x; the 400 at most 2.3x the 200), and
# CREATE TABLE of 1,000 columns (target: within 3x); run by hand:
# build/<dir>/bench/bench_tree_builder
if(TARGET sqlengine_memory_engine AND TARGET dsi_test_driver)
  ferrow_bench(bench_tree_builder ${CMAKE_CURRENT_LIST_DIR}/bench_tree_builder.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine GTest::gtest)
  target_include_directories(bench_tree_builder PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/common)
endif()
