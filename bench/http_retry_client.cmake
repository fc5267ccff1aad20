# A call through the thread-safe and HTTP retry clients beside the generated
# client alone (target: within 1.15x).
ferrow_bench(bench_http_retry_client ${CMAKE_CURRENT_LIST_DIR}/bench_http_retry_client.cpp LIBS driver)
