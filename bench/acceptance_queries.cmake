# The product's acceptance queries on key and value texts over 1 million
# generated rows of the tests' in-memory engine, each beside SQLite running
# it over the same rows. Run by hand:
# build/<dir>/bench/bench_acceptance_queries
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_acceptance_queries ${CMAKE_CURRENT_LIST_DIR}/bench_acceptance_queries.cpp
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine/oracle/OracleExecution.cpp
    LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_acceptance_queries PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
