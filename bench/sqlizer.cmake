# The SQL generator's Initialize (scope tree and names) over a tree of about
# 5,000 nodes beside a plain walk of it (target: within 10x), and over twice
# the tree (target: at most 2.2x the time); the text of a 2,000-term
# expression beside appending it token by token (target: within 5x) and of
# twice the expression (at most 2.2x the time); and Generate of a BI-style
# query beside the parse of its text (target: within 2x); run by hand:
# build/<dir>/bench/bench_sqlizer
if(TARGET sqlengine_memory_engine AND TARGET dsi_test_driver)
  ferrow_bench(bench_sqlizer ${CMAKE_CURRENT_LIST_DIR}/bench_sqlizer.cpp
    LIBS driver sqlengine_memory_engine dsi_test_driver GTest::gtest)
  target_include_directories(bench_sqlizer PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine)
endif()
