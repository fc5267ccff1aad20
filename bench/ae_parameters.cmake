# The first typing of the markers of an INSERT ... VALUES; run by hand:
# build/<dir>/bench/bench_ae_parameters
if(TARGET sqlengine_memory_engine AND TARGET dsi_test_driver)
  ferrow_bench(bench_ae_parameters ${CMAKE_CURRENT_LIST_DIR}/bench_ae_parameters.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_ae_parameters PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
endif()
