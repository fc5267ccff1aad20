# Reading one connect's settings beside parsing its connection string.
ferrow_bench(bench_drune_connect ${CMAKE_CURRENT_LIST_DIR}/bench_drune_connect.cpp LIBS driver)
