# Building conditions over an engine context: IN over a long literal list and
# many comparisons; run by hand: build/<dir>/bench/bench_ae_conditions
if(TARGET sqlengine_memory_engine AND TARGET dsi_test_driver)
  ferrow_bench(bench_ae_conditions ${CMAKE_CURRENT_LIST_DIR}/bench_ae_conditions.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_ae_conditions PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
endif()
