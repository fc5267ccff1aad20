# LZ4 frame decompression helpers, in their expected-size and unknown-size forms.
ferrow_test(ds_lz4_tests ${CMAKE_CURRENT_LIST_DIR}/lz4_utilities_test.cpp LIBS DriverSupport)
