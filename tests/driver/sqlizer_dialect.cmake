# The server dialect of the SQL generator over trees built from SQL text:
# golden texts, literals, inlined parameters and INSERT with parameter sets.
ferrow_test(drune_sqlizer_dialect_tests ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_dialect_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_dialect_values_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_dialect_insert_sets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_dialect_correlated_test.cpp
  LIBS driver sqlengine_memory_engine dsi_test_driver)
target_include_directories(drune_sqlizer_dialect_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/SQLEngine/AEBuilder
  ${PROJECT_SOURCE_DIR}/tests/driver ${PROJECT_SOURCE_DIR}/tests/common)
