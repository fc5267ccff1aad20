# The generic SQL generator's helpers, search conditions, value expressions
# and literals over trees built from SQL text, and the algebraic tree's XML
# log.
ferrow_test(drune_sqlizer_generator_tests ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_expressions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_xml_test.cpp
  LIBS driver sqlengine_memory_engine dsi_test_driver)
target_include_directories(drune_sqlizer_generator_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/SQLEngine/AEBuilder)
