# Algebraic trees; run by hand: build/<dir>/bench/bench_ae_tree
ferrow_bench(bench_ae_tree ${CMAKE_CURRENT_LIST_DIR}/bench_ae_tree.cpp LIBS SQLEngine)
