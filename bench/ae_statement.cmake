# Statement passes over an algebraic tree; run by hand: build/<dir>/bench/bench_ae_statement
ferrow_bench(bench_ae_statement ${CMAKE_CURRENT_LIST_DIR}/bench_ae_statement.cpp LIBS SQLEngine)
