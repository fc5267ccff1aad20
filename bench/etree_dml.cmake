# INSERT ... SELECT beside a plain loop making the same table calls; it needs
# the in-memory data engine of the tests. Run by hand: build/<dir>/bench/bench_etree_dml
if(TARGET sqlengine_memory_engine)
  ferrow_bench(bench_etree_dml ${CMAKE_CURRENT_LIST_DIR}/bench_etree_dml.cpp
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/TestCell.cpp ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/FakeRelation.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_dml PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                             ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/SQLEngine/memoryengine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
