# The hash join's spill file: 100 MB of pages written and read back through
# PartitionFile beside the same bytes through the IFile directly (target at
# least 0.8x of its MB/s); a slave partition state of 1M BIGINT keys built
# and probed beside std::unordered_multimap (target within 3x). Run by hand:
# build/<dir>/bench/bench_etree_hash_partitions
ferrow_bench(bench_etree_hash_partitions ${CMAKE_CURRENT_LIST_DIR}/bench_etree_hash_partitions.cpp LIBS SQLEngine)
target_include_directories(bench_etree_hash_partitions PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
