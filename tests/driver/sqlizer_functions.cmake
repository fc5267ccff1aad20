# The server dialect's scalar functions: a golden table of ODBC SQL against
# the server's text under settings profiles.
ferrow_test(drune_sqlizer_functions_tests ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_dialect_functions_test.cpp
  LIBS driver sqlengine_memory_engine dsi_test_driver)
target_include_directories(drune_sqlizer_functions_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/SQLEngine/AEBuilder
  ${PROJECT_SOURCE_DIR}/tests/driver ${PROJECT_SOURCE_DIR}/tests/common)
