# Column lookups through joins of driver tables; run by hand:
# build/<dir>/bench/bench_ae_named_relations
ferrow_bench(bench_ae_named_relations ${CMAKE_CURRENT_LIST_DIR}/bench_ae_named_relations.cpp LIBS SQLEngine)
