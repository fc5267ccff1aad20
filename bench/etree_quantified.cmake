# Quantified comparisons over an in-memory subquery beside plain loops; run by
# hand: build/<dir>/bench/bench_etree_quantified
ferrow_bench(bench_etree_quantified ${CMAKE_CURRENT_LIST_DIR}/bench_etree_quantified.cpp LIBS SQLEngine)
target_include_directories(bench_etree_quantified PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                           ${PROJECT_SOURCE_DIR}/tests/DSI)
