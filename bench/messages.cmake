# A message text answered from the cache (target: under 1 us per lookup).
ferrow_bench(bench_messages ${CMAKE_CURRENT_LIST_DIR}/bench_messages.cpp LIBS DSI)
