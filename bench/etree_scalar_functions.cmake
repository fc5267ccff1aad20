# ROUND and MOD nodes beside plain loops; run by hand:
# build/<dir>/bench/bench_etree_scalar_functions
ferrow_bench(bench_etree_scalar_functions ${CMAKE_CURRENT_LIST_DIR}/bench_etree_scalar_functions.cpp
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/TestCell.cpp ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/ProbeValue.cpp
  LIBS SQLEngine GTest::gtest)
target_include_directories(bench_etree_scalar_functions PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
  ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
