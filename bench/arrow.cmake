# Arrow results: decoding and converting a 1M-row batch (fixed-width columns
# within 2x of memcpy, ten utf8 columns within 2x of a vector<string> copy)
# and inline LZ4 decompression (within 1.1x of a bare LZ4F_decompress loop).
ferrow_bench(bench_arrow ${CMAKE_CURRENT_LIST_DIR}/bench_arrow.cpp LIBS driver ferrow_testserver)
target_include_directories(bench_arrow PRIVATE ${PROJECT_SOURCE_DIR}/testserver)
