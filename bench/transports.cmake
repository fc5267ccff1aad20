# The plain, TLS and SASL transports streaming from loopback; run by hand:
# build/<dir>/bench/bench_transports
ferrow_bench(bench_transports bench_transports.cpp LIBS ThriftExtension)
