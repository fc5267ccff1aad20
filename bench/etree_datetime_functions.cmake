# DAYOFWEEK and TIMESTAMPADD nodes beside plain loops; run by hand:
# build/<dir>/bench/bench_etree_datetime_functions
ferrow_bench(bench_etree_datetime_functions ${CMAKE_CURRENT_LIST_DIR}/bench_etree_datetime_functions.cpp
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/TestCell.cpp ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/ProbeValue.cpp
  LIBS SQLEngine GTest::gtest)
target_include_directories(bench_etree_datetime_functions PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
  ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)

# The scalar function factory beside direct construction; it needs the
# in-memory data engine of the tests for its context. Run by hand:
# build/<dir>/bench/bench_etree_scalar_factory
if(TARGET sqlengine_memory_engine)
  ferrow_bench(bench_etree_scalar_factory ${CMAKE_CURRENT_LIST_DIR}/bench_etree_scalar_factory.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine GTest::gtest)
  target_include_directories(bench_etree_scalar_factory PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
