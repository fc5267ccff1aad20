# The metadata-cache records, and the backend client's catalog calls, table
# cache, keys and system-environment rows against the test server.
ferrow_test(drune_metadata_cache_records_tests ${CMAKE_CURRENT_SOURCE_DIR}/metadata_cache_records_test.cpp LIBS driver)
