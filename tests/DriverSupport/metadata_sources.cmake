# The catalog-only and schema-only metadata sources.
ferrow_test(ds_metadata_sources_tests ${CMAKE_CURRENT_LIST_DIR}/name_list_sources_test.cpp LIBS DriverSupport)
