# The status document of a discovering connect read by the QLSD client,
# beside RapidJSON's own parse of the same bytes.
ferrow_bench(bench_qlsd_discovery ${CMAKE_CURRENT_LIST_DIR}/bench_qlsd_discovery.cpp LIBS driver)
target_include_directories(bench_qlsd_discovery PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
