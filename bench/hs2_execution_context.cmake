# One execution through a HiveServer2 context beside the same two calls on
# the generated client alone (target: within 1.2x).
ferrow_bench(bench_hs2_execution_context ${CMAKE_CURRENT_LIST_DIR}/bench_hs2_execution_context.cpp LIBS driver)
target_include_directories(bench_hs2_execution_context PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
