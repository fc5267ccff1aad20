# Decoding a fetch reply of the generated TCLIService protocol (target:
# 10,000 rows of 10 columns at 300 MB/s or more), beside memcpy.
ferrow_bench(bench_tcli_decoding ${CMAKE_CURRENT_LIST_DIR}/bench_tcli_decoding.cpp LIBS thrift-generated ThriftExtension)
