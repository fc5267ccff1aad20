# A cell through its value retriever beside the TColumn read directly: a
# fixed-width integer (target: within 3x) and a 1 KB string beside memcpy
# (target: within 1.5x).
ferrow_bench(bench_data_retrievers ${CMAKE_CURRENT_LIST_DIR}/bench_data_retrievers.cpp LIBS driver)
target_include_directories(bench_data_retrievers PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/DSI)
