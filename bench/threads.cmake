# Thread pool latency; run by hand: build/<dir>/bench/bench_threads
ferrow_bench(bench_threads bench_threads.cpp LIBS Support)
