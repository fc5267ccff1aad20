# Execute with direct results beside the bare ExecuteStatement call (target:
# within 1.5x), and typing a 1,000-column schema beside building the DSI
# columns directly (target: within 2x).
ferrow_bench(bench_statement_execution ${CMAKE_CURRENT_LIST_DIR}/bench_statement_execution.cpp LIBS driver)
target_include_directories(bench_statement_execution PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/DSI)
