# Temporary-table data-file lines escaped into the WebHDFS file's buffer,
# beside appending the same cells unescaped to a std::string.
ferrow_bench(bench_temp_table_data_file ${CMAKE_CURRENT_LIST_DIR}/bench_temp_table_data_file.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp LIBS driver)
target_include_directories(bench_temp_table_data_file PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
