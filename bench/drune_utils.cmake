# The driver's escaping of literal characters beside a plain copy of the text.
ferrow_bench(bench_drune_utils ${CMAKE_CURRENT_LIST_DIR}/bench_drune_utils.cpp LIBS driver)
