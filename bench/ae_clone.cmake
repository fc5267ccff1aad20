# Validated clones of a wide query; run by hand: build/<dir>/bench/bench_ae_clone
ferrow_bench(bench_ae_clone ${CMAKE_CURRENT_LIST_DIR}/bench_ae_clone.cpp LIBS SQLEngine)
