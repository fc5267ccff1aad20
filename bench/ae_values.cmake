# Typing value nodes: literals from their text and arithmetic from its
# operands; run by hand: build/<dir>/bench/bench_ae_values
ferrow_bench(bench_ae_values ${CMAKE_CURRENT_LIST_DIR}/bench_ae_values.cpp LIBS SQLEngine)
target_include_directories(bench_ae_values PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
