# A 10,000-row SHOW TABLES page turned into table records, beside copying
# the same table names out of the page's columns (target: within 2x).
ferrow_bench(bench_show_tables_page ${CMAKE_CURRENT_LIST_DIR}/bench_show_tables_page.cpp LIBS driver)
