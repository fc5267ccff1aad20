# The SQL generator's query scopes, correlation names and tree visitor over
# trees built from SQL text by the SQL engine's parser and tree builder.
ferrow_test(drune_sqlizer_tests ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_scopes_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_names_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_visitor_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_analyzer_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sqlizer/sqlizer_generic_test.cpp
  LIBS driver sqlengine_memory_engine dsi_test_driver)
target_include_directories(drune_sqlizer_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/SQLEngine ${PROJECT_SOURCE_DIR}/tests/SQLEngine/AEBuilder)
# The generic generator's texts also run through SQLite.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::SQLITE3)
  pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
endif()
target_link_libraries(drune_sqlizer_tests PRIVATE PkgConfig::SQLITE3)
