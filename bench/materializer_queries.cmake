# A query from SQL text through the engine's query executor over 1 million
# generated rows of the tests' in-memory engine, beside SQLite running it over
# the same rows in memory, and a self join on a text key beside the same join
# on an integer key. Run by hand:
# build/<dir>/bench/bench_materializer_queries
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_materializer_queries ${CMAKE_CURRENT_LIST_DIR}/bench_materializer_queries.cpp
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine/oracle/OracleExecution.cpp
    LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_materializer_queries PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
