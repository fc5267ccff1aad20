# Execution-tree conditions; run by hand: build/<dir>/bench/bench_etree_conditions
ferrow_bench(bench_etree_conditions ${CMAKE_CURRENT_LIST_DIR}/bench_etree_conditions.cpp LIBS SQLEngine)
target_include_directories(bench_etree_conditions PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                           ${PROJECT_SOURCE_DIR}/tests/DSI)

# Typed comparisons and IN; run by hand: build/<dir>/bench/bench_etree_comparisons
ferrow_bench(bench_etree_comparisons ${CMAKE_CURRENT_LIST_DIR}/bench_etree_comparisons.cpp
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/TestCell.cpp ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/FakeRelation.cpp
  LIBS SQLEngine)
target_include_directories(bench_etree_comparisons PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                           ${PROJECT_SOURCE_DIR}/tests/DSI)

# c + 1 > ? beside a plain loop; run by hand: build/<dir>/bench/bench_etree_arithmetic
ferrow_bench(bench_etree_arithmetic ${CMAKE_CURRENT_LIST_DIR}/bench_etree_arithmetic.cpp LIBS SQLEngine)
target_include_directories(bench_etree_arithmetic PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                           ${PROJECT_SOURCE_DIR}/tests/DSI)

# Exact numeric, date-time and string arithmetic beside the value-class calls;
# run by hand: build/<dir>/bench/bench_etree_typed_arithmetic
ferrow_bench(bench_etree_typed_arithmetic ${CMAKE_CURRENT_LIST_DIR}/bench_etree_typed_arithmetic.cpp LIBS SQLEngine)
target_include_directories(bench_etree_typed_arithmetic PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                           ${PROJECT_SOURCE_DIR}/tests/DSI)

# Value nodes beside the plain copy they replace; run by hand:
# build/<dir>/bench/bench_etree_values
ferrow_bench(bench_etree_values ${CMAKE_CURRENT_LIST_DIR}/bench_etree_values.cpp
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/TestCell.cpp ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/FakeRelation.cpp
  LIBS SQLEngine)
target_include_directories(bench_etree_values PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                           ${PROJECT_SOURCE_DIR}/tests/DSI)

# A simple CASE beside a plain switch; it needs the in-memory data engine of
# the tests for its executor context. Run by hand: build/<dir>/bench/bench_etree_case
if(TARGET sqlengine_memory_engine)
  ferrow_bench(bench_etree_case ${CMAKE_CURRENT_LIST_DIR}/bench_etree_case.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_case PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                             ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/DSI
                             ${PROJECT_SOURCE_DIR}/tests/common)
endif()

# Column references and conversions beside the plain reads and casts they
# stand for; run by hand: build/<dir>/bench/bench_etree_column_convert
ferrow_bench(bench_etree_column_convert ${CMAKE_CURRENT_LIST_DIR}/bench_etree_column_convert.cpp
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/TestCell.cpp ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/FakeRelation.cpp
  LIBS SQLEngine)
target_include_directories(bench_etree_column_convert PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                           ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)

# LIKE over moving rows beside a memcmp prefix test; it needs the in-memory
# data engine of the tests for its algebraic predicate. Run by hand:
# build/<dir>/bench/bench_etree_like
if(TARGET sqlengine_memory_engine)
  ferrow_bench(bench_etree_like ${CMAKE_CURRENT_LIST_DIR}/bench_etree_like.cpp
    ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/TestCell.cpp ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree/FakeRelation.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_like PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine/ETree
                             ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/DSI
                             ${PROJECT_SOURCE_DIR}/tests/common)
endif()

# The engine's result sets and coalesced query results beside reading the
# relation directly; the executor context comes from the tests' in-memory
# data engine. Run by hand: build/<dir>/bench/bench_etree_results
if(TARGET sqlengine_memory_engine)
  ferrow_bench(bench_etree_results ${CMAKE_CURRENT_LIST_DIR}/bench_etree_results.cpp
    LIBS sqlengine_memory_engine dsi_test_driver SQLEngine)
  target_include_directories(bench_etree_results PRIVATE ${PROJECT_SOURCE_DIR}/tests/SQLEngine
                             ${PROJECT_SOURCE_DIR}/tests/DSI ${PROJECT_SOURCE_DIR}/tests/common)
endif()
