# Typing CASE expressions and aggregates; run by hand:
# build/<dir>/bench/bench_ae_functions
ferrow_bench(bench_ae_functions ${CMAKE_CURRENT_LIST_DIR}/bench_ae_functions.cpp LIBS SQLEngine)
target_include_directories(bench_ae_functions PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
