# Case-insensitive lookups of connection keys (target: under 150 ns each).
ferrow_bench(bench_wstring ${CMAKE_CURRENT_LIST_DIR}/bench_wstring.cpp LIBS Support)
