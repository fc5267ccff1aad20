# The server dialect: writing a 50-node parameterized statement again per
# parameter set beside its first Generate (target: within 1.2x and under
# 100 us), and INSERT ... VALUES of 10,000 sets of ten values beside
# formatting them with std::to_chars (target: within 3x and under 50 ms);
# run by hand: build/<dir>/bench/bench_sqlizer_dialect
if(TARGET sqlengine_memory_engine AND TARGET dsi_test_driver)
  ferrow_bench(bench_sqlizer_dialect ${CMAKE_CURRENT_LIST_DIR}/bench_sqlizer_dialect.cpp
    LIBS driver sqlengine_memory_engine dsi_test_driver GTest::gtest)
  target_include_directories(bench_sqlizer_dialect PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/driver ${PROJECT_SOURCE_DIR}/tests/common)
endif()
