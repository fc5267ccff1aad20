# The engine's walk over 10,000 parameter sets beside direct execution calls,
# and 100 MB of pushed 1 MB pieces joined beside one memcpy. Run by hand:
# build/<dir>/bench/bench_execution_context
if(TARGET sqlengine_memory_engine)
  ferrow_bench(bench_execution_context ${CMAKE_CURRENT_LIST_DIR}/bench_execution_context.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_execution_context PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                             ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/SQLEngine/memoryengine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
