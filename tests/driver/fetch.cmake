# Fetching and server information through the HiveServer2 client, against
# the test server in this process (one test cancels from a second thread).
ferrow_test(drune_fetch_tests EXTENSION_PROFILE THREADS ${CMAKE_CURRENT_LIST_DIR}/fetch_test.cpp LIBS driver ferrow_testserver)
target_compile_definitions(drune_fetch_tests PRIVATE FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
target_include_directories(drune_fetch_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
