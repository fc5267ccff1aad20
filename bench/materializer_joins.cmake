# Materializing a 20-table join beside parsing and building its statement
# (target: less time); it needs the tests' in-memory engine and row
# generator. Run by hand: build/<dir>/bench/bench_materializer_joins
if(TARGET sqlengine_row_oracle)
  ferrow_bench(bench_materializer_joins ${CMAKE_CURRENT_LIST_DIR}/bench_materializer_joins.cpp
    LIBS sqlengine_row_oracle sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_materializer_joins PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
