# Start-up and tear-down of the shared singletons: process-wide state, so in a
# program of its own.
ferrow_test(dsi_startup_tests ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp LIBS dsi_test_driver DSI)
