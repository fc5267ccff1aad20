# A parameter array run on one reused execution tree beside setting the
# parameter data and running the statement directly, and the dependency
# ordering of parameter binding beside one tree walk. Run by hand:
# build/<dir>/bench/bench_etree_parameters
if(TARGET sqlengine_memory_engine)
  ferrow_bench(bench_etree_parameters ${CMAKE_CURRENT_LIST_DIR}/bench_etree_parameters.cpp
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/TestCell.cpp ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/FakeRelation.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_parameters PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                             ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/SQLEngine/memoryengine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
