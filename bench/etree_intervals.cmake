# Interval sums and products beside the value-class calls; run by hand:
# build/<dir>/bench/bench_etree_interval_arithmetic
ferrow_bench(bench_etree_interval_arithmetic ${CMAKE_CURRENT_LIST_DIR}/bench_etree_interval_arithmetic.cpp
  LIBS SQLEngine)
target_include_directories(bench_etree_interval_arithmetic PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                           ${PROJECT_SOURCE_DIR}/tests/DSI)
