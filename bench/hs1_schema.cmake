# The HiveServer1 client's result columns of a 200-field schema beside the
# same entries built directly (target: within 1.5x), and its kept function
# list beside a vector copy (target: within 1.2x).
ferrow_bench(bench_hs1_schema ${CMAKE_CURRENT_LIST_DIR}/bench_hs1_schema.cpp LIBS driver)
target_include_directories(bench_hs1_schema PRIVATE ${PROJECT_SOURCE_DIR}/tests/common ${PROJECT_SOURCE_DIR}/tests/DSI)
