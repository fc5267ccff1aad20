# The result metadata of built-in scalar functions; run by hand:
# build/<dir>/bench/bench_scalar_fn
ferrow_bench(bench_scalar_fn ${CMAKE_CURRENT_LIST_DIR}/bench_scalar_fn.cpp LIBS SQLEngine)
target_include_directories(bench_scalar_fn PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
