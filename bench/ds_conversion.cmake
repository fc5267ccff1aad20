ferrow_bench(bench_ds_conversion ${CMAKE_CURRENT_LIST_DIR}/bench_ds_conversion.cpp LIBS DriverSupport)
