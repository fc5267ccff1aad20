# Type descriptors of the standard SQL types.
ferrow_test(dsi_type_descriptor_tests ${CMAKE_CURRENT_LIST_DIR}/type_descriptor_test.cpp LIBS DSI)
