# Making and destroying a product statement beside a bare DSI statement.
ferrow_bench(bench_drune_statement ${CMAKE_CURRENT_LIST_DIR}/bench_drune_statement.cpp LIBS driver)
