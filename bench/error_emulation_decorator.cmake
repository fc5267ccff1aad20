# FetchResults through the error-emulation decorator with no fault due
# beside the thread-safe client alone (target: within 1.1x).
ferrow_bench(bench_error_emulation_decorator ${CMAKE_CURRENT_LIST_DIR}/bench_error_emulation_decorator.cpp LIBS driver)
