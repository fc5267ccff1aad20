# Catalog search-pattern matching beside the backtracking matcher it replaced.
ferrow_bench(bench_patterns ${CMAKE_CURRENT_LIST_DIR}/bench_patterns.cpp LIBS DSI)
