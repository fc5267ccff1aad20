# The USE and catalog statement recogniser declining a long statement beside
# a short one.
ferrow_bench(bench_drune_current_database ${CMAKE_CURRENT_LIST_DIR}/bench_drune_current_database.cpp LIBS driver)
