# Relations of the algebraic tree: cloning a query tree of 10,000 nodes, and
# the cache flag and execution links over it; run by hand:
# build/<dir>/bench/bench_ae_relations
ferrow_bench(bench_ae_relations ${CMAKE_CURRENT_LIST_DIR}/bench_ae_relations.cpp LIBS SQLEngine)
target_include_directories(bench_ae_relations PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
