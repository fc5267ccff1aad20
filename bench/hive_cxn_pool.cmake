# An uncontended get and release of a pooled connection beside a locked
# vector pop and push (target: within 2x).
ferrow_bench(bench_hive_cxn_pool ${CMAKE_CURRENT_LIST_DIR}/bench_hive_cxn_pool.cpp LIBS driver)
