# Unions of VALUES rows and a wide pivot; run by hand:
# build/<dir>/bench/bench_ae_set_operations
ferrow_bench(bench_ae_set_operations ${CMAKE_CURRENT_LIST_DIR}/bench_ae_set_operations.cpp LIBS SQLEngine)
target_include_directories(bench_ae_set_operations PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/SQLEngine/Parser/Generated)
