# The external merge sort of the engine's temporary tables beside std::sort of
# the same keys: 2M rows in memory (target within 4x) and 10M rows spilled
# under the sort operator's block cap (target within 10x, with the predicted
# number of passes).
ferrow_bench(bench_merge_sort ${CMAKE_CURRENT_LIST_DIR}/bench_merge_sort.cpp LIBS SQLEngine)
target_include_directories(bench_merge_sort PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
