# The tree searcher and the tree manipulator over a tree of about 100,000
# nodes built from SQL text: the searches each beside a plain walk of the same
# tree (target: within 1.5x), a filter push beside building one AND node
# (target: within 2x); index-predicate extraction over 125 and 500 mixed
# conjuncts of one table beside the walk gathering them (target: within 3x,
# linear in the count); the whole optimizer with a declining driver beside the
# build of its statement (target: within 4x, under 50 ms); run by hand:
# build/<dir>/bench/bench_optimizer
if(TARGET sqlengine_memory_engine AND TARGET dsi_test_driver)
  ferrow_bench(bench_optimizer ${CMAKE_CURRENT_LIST_DIR}/bench_optimizer.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine GTest::gtest)
  target_include_directories(bench_optimizer PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine)
endif()
