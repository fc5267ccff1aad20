# Parsing a statement of a BI application beside SQLite's prepare, and on
# eight threads beside one; run by hand: build/<dir>/bench/bench_bi_statement
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::BENCH_SQLITE3)
  pkg_check_modules(BENCH_SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
endif()
ferrow_bench(bench_bi_statement ${CMAKE_CURRENT_LIST_DIR}/bench_bi_statement.cpp LIBS SQLEngine
  PkgConfig::BENCH_SQLITE3)
target_include_directories(bench_bi_statement PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/SQLEngine/Parser/Generated)
