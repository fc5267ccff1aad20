# Parse trees; run by hand: build/<dir>/bench/bench_parse_tree
ferrow_bench(bench_parse_tree ${CMAKE_CURRENT_LIST_DIR}/bench_parse_tree.cpp LIBS SQLEngine)
