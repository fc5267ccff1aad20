# The data engine's catalog functions, tables, procedures and DDL over a
# scripted client that counts its catalog calls and serves key rows.
ferrow_test(drune_catalog_overrides_tests ${CMAKE_CURRENT_LIST_DIR}/catalog_overrides_test.cpp LIBS driver)
target_compile_definitions(drune_catalog_overrides_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_catalog_overrides_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
