# The SQL grammar over long IN lists; run by hand: build/<dir>/bench/bench_grammar
ferrow_bench(bench_grammar ${CMAKE_CURRENT_LIST_DIR}/bench_grammar.cpp LIBS SQLEngine)
target_include_directories(bench_grammar PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/SQLEngine/Parser/Generated)
