# An enabled line of the driver-support logger beside the file logger it
# writes through; run by hand: build/<dir>/bench/bench_ds_logger
ferrow_bench(bench_ds_logger ${CMAKE_CURRENT_LIST_DIR}/bench_ds_logger.cpp LIBS DriverSupport)
