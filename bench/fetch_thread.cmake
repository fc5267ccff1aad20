# The background fetch thread's hand-over per row set beside one thread
# fetching and reading (target: under 10 µs), and the overlap of fixed fetch
# and read costs beside the larger cost alone.
ferrow_bench(bench_fetch_thread ${CMAKE_CURRENT_LIST_DIR}/bench_fetch_thread.cpp LIBS driver)
target_include_directories(bench_fetch_thread PRIVATE ${PROJECT_SOURCE_DIR}/tests/common ${PROJECT_SOURCE_DIR}/tests/driver)
