# The OLE DB schema-rowset adapters over small catalog results.
ferrow_test(dsi_schema_adapter_tests ${CMAKE_CURRENT_LIST_DIR}/schema_adapter_test.cpp LIBS DSI)
