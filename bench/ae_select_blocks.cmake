# Building SELECT blocks after parsing, each beside the parse of the same text
# (target: within 3x): SELECT * over 1,000 columns with ORDER BY on 10 of them,
# and a query grouping by 200 columns; run by hand:
# build/<dir>/bench/bench_ae_select_blocks
if(TARGET sqlengine_memory_engine AND TARGET dsi_test_driver)
  ferrow_bench(bench_ae_select_blocks ${CMAKE_CURRENT_LIST_DIR}/bench_ae_select_blocks.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine GTest::gtest)
  target_include_directories(bench_ae_select_blocks PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine)
endif()
