# Rows of ten INT columns through the product's result set beside a plain
# loop over the same pages (targets: 20 ns per move, 30 ns per INT cell).
ferrow_bench(bench_result_set_rows ${CMAKE_CURRENT_LIST_DIR}/bench_result_set_rows.cpp LIBS driver)
target_include_directories(bench_result_set_rows PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/driver ${PROJECT_SOURCE_DIR}/tests/DSI)
