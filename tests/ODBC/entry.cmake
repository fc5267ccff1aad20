# The frame of the exported functions: the library-state gate (process-wide,
# so in a program of its own), the floating-point guard, the entrance and exit
# lines and failures reported on the handle.
ferrow_test(odbc_entry_frame_tests ${CMAKE_CURRENT_LIST_DIR}/entry_frame_test.cpp
  LIBS odbc_test_fixture dsi_test_driver)
# The gate's lines go to the trace, not to standard error: the gate's tests
# again with the trace on.
ferrow_test_in_env(odbc_entry_frame_gate_traced odbc_entry_frame_tests
  "LibraryGateTest.EachStateAndKindOfCallGetsItsLineAndCode"
  "HK7FZ=1:${CMAKE_CURRENT_BINARY_DIR}/entry_frame_gate_trace.log")
ferrow_test_in_env(odbc_entry_frame_export_traced odbc_entry_frame_tests
  "LibraryGateTest.ARefusedExportReturnsBeforeItsWorkAndNamesItsOwnFileAndLine"
  "HK7FZ=1:${CMAKE_CURRENT_BINARY_DIR}/entry_frame_export_trace.log")
