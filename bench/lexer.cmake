# The SQL lexer; run by hand: build/<dir>/bench/bench_lexer
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
ferrow_bench(bench_lexer ${CMAKE_CURRENT_LIST_DIR}/bench_lexer.cpp LIBS SQLEngine PkgConfig::BENCH_SQLITE3)
target_include_directories(bench_lexer PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/SQLEngine/Parser/Generated)
