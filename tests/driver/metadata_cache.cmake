# The statement's metadata cache and the metadata helper that walks it, over
# a client with canned answers.
ferrow_test(drune_metadata_cache_tests ${CMAKE_CURRENT_SOURCE_DIR}/metadata_cache_test.cpp LIBS driver)
target_include_directories(drune_metadata_cache_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC ${PROJECT_SOURCE_DIR}/tests/DSI)
target_compile_definitions(drune_metadata_cache_tests PRIVATE FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")

ferrow_test(drune_metadata_helper_tests ${CMAKE_CURRENT_SOURCE_DIR}/metadata_helper_test.cpp LIBS driver)
target_include_directories(drune_metadata_helper_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
target_compile_definitions(drune_metadata_helper_tests PRIVATE FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")

ferrow_test(drune_metadata_cache_server_tests EXTENSION_PROFILE ${CMAKE_CURRENT_SOURCE_DIR}/metadata_cache_server_test.cpp
  LIBS driver ferrow_testserver)
target_compile_definitions(drune_metadata_cache_server_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_metadata_cache_server_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)

ferrow_test(drune_connection_translations_threads_tests THREADS
            ${CMAKE_CURRENT_SOURCE_DIR}/connection_translations_threads_test.cpp LIBS driver)
target_include_directories(drune_connection_translations_threads_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
