# A million rows of ten integers from the loopback test server through
# FetchNext and the retrievers, beside the generated client decoding the
# same pages (target: within 1.5x).
ferrow_bench(bench_fetch ${CMAKE_CURRENT_LIST_DIR}/bench_fetch.cpp LIBS driver ferrow_testserver)
target_include_directories(bench_fetch PRIVATE ${PROJECT_SOURCE_DIR}/tests/common ${PROJECT_SOURCE_DIR}/tests/DSI)
