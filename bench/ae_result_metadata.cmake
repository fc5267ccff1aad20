# The result columns of a set operation; run by hand:
# build/<dir>/bench/bench_ae_result_metadata
ferrow_bench(bench_ae_result_metadata ${CMAKE_CURRENT_LIST_DIR}/bench_ae_result_metadata.cpp LIBS SQLEngine)
target_include_directories(bench_ae_result_metadata PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
