# Interval results and parameters through their conversion bodies, beside
# the hand-written arithmetic, a copy and snprintf.
ferrow_bench(bench_interval_cells ${CMAKE_CURRENT_LIST_DIR}/bench_interval_cells.cpp LIBS Support)
