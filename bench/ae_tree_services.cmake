# The algebraic tree's services; run by hand: build/<dir>/bench/bench_ae_tree_services
ferrow_bench(bench_ae_tree_services ${CMAKE_CURRENT_LIST_DIR}/bench_ae_tree_services.cpp LIBS SQLEngine)
