# The column compressor of row blocks (target: compress and decompress a 1 MB
# block of mixed columns at 200 MB/s or more each way), beside memcpy.
ferrow_bench(bench_slick ${CMAKE_CURRENT_LIST_DIR}/bench_slick.cpp LIBS Support)
