# The materializer's dispatch over a large algebraic tree beside a walk of the
# same tree; it needs the in-memory data engine of the tests for its executor
# context. Run by hand: build/<dir>/bench/bench_materializer_dispatch
if(TARGET sqlengine_memory_engine)
  ferrow_bench(bench_materializer_dispatch ${CMAKE_CURRENT_LIST_DIR}/bench_materializer_dispatch.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_materializer_dispatch PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                             ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/DSI
                             ${PROJECT_SOURCE_DIR}/tests/common)
endif()
