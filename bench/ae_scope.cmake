# Name resolution over a query block's tables and the rename's metadata;
# run by hand: build/<dir>/bench/bench_ae_scope
ferrow_bench(bench_ae_scope ${CMAKE_CURRENT_LIST_DIR}/bench_ae_scope.cpp LIBS SQLEngine)
