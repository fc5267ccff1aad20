# A call through the thread-safe client at INFO level beside the generated
# client alone (target: within 1.1x).
ferrow_bench(bench_tcli_thread_safe_client ${CMAKE_CURRENT_LIST_DIR}/bench_tcli_thread_safe_client.cpp LIBS driver)
