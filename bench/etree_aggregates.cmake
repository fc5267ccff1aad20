# SUM and AVG nodes beside plain loops; run by hand:
# build/<dir>/bench/bench_etree_aggregates
ferrow_bench(bench_etree_aggregates ${CMAKE_CURRENT_LIST_DIR}/bench_etree_aggregates.cpp
  LIBS sqlengine_memory_engine dsi_test_driver SQLEngine GTest::gtest)
target_include_directories(bench_etree_aggregates PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
