# The frame of the exported functions: the library-state gate (process-wide,
# so in a program of its own), the floating-point guard, the entrance and exit
# lines and failures reported on the handle.
ferrow_test(odbc_entry_frame_tests ${CMAKE_CURRENT_LIST_DIR}/entry_frame_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
