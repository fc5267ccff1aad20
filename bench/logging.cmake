# Suppressed and enabled log calls of the driver log, each beside its
# reference; run by hand: build/<dir>/bench/bench_logging
ferrow_bench(bench_logging ${CMAKE_CURRENT_LIST_DIR}/bench_logging.cpp LIBS DSI)
