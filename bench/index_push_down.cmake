# Index seeks through the engine's query executor and the choice of a
# table's index reads; run by hand: build/<dir>/bench/bench_index_push_down
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_index_push_down ${CMAKE_CURRENT_LIST_DIR}/bench_index_push_down.cpp
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine/oracle/OracleExecution.cpp
    LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine GTest::gtest)
  target_include_directories(bench_index_push_down PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
