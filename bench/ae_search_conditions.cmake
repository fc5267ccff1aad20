# Building a WHERE clause of 900 OR-ed comparisons beside the same comparisons
# built as 900 separate conditions (target: within 1.3x); run by hand:
# build/<dir>/bench/bench_ae_search_conditions
if(TARGET sqlengine_memory_engine AND TARGET dsi_test_driver)
  ferrow_bench(bench_ae_search_conditions ${CMAKE_CURRENT_LIST_DIR}/bench_ae_search_conditions.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine GTest::gtest)
  target_include_directories(bench_ae_search_conditions PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine)
endif()
