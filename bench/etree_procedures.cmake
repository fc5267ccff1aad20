# A procedure call over a parameter array through the procedure factory,
# beside each set's work done by hand. Run by hand:
# build/<dir>/bench/bench_etree_procedures
if(TARGET sqlengine_memory_engine)
  ferrow_bench(bench_etree_procedures ${CMAKE_CURRENT_LIST_DIR}/bench_etree_procedures.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_procedures PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                             ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/SQLEngine/memoryengine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
