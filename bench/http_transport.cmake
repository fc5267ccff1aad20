# One call over the HTTP client beside the same bytes over Thrift's buffered
# socket transport, against a loopback peer; run by hand:
# build/<dir>/bench/bench_http_transport
ferrow_bench(bench_http_transport ${CMAKE_CURRENT_LIST_DIR}/bench_http_transport.cpp LIBS ThriftExtension)
