ferrow_bench(bench_typed_metadata ${CMAKE_CURRENT_LIST_DIR}/bench_typed_metadata.cpp LIBS Support)
