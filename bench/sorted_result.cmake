# A sorted catalog result over 200,000 rows of SQLColumns' shape, built and
# read through, beside std::stable_sort of the same keys in plain structs
# (target: within 10x, no spill at the default memory budget).
ferrow_bench(bench_sorted_result ${CMAKE_CURRENT_LIST_DIR}/bench_sorted_result.cpp LIBS SQLEngine)
target_include_directories(bench_sorted_result PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
