# The metadata-cache records, and the backend client's catalog calls, table
# cache, keys and system-environment rows against the test server.
ferrow_test(drune_metadata_cache_records_tests ${CMAKE_CURRENT_SOURCE_DIR}/metadata_cache_records_test.cpp LIBS driver)
ferrow_test(drune_hive_client_catalog_tests EXTENSION_PROFILE ${CMAKE_CURRENT_LIST_DIR}/hive_client_catalog_test.cpp
  LIBS driver ferrow_testserver)
target_compile_definitions(drune_hive_client_catalog_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_hive_client_catalog_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
ferrow_test(drune_sys_env_rows_tests ${CMAKE_CURRENT_LIST_DIR}/sys_env_rows_test.cpp LIBS driver ferrow_testserver)
target_compile_definitions(drune_sys_env_rows_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_sys_env_rows_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
ferrow_test(drune_show_tables_page_tests ${CMAKE_CURRENT_LIST_DIR}/show_tables_page_test.cpp LIBS driver)
