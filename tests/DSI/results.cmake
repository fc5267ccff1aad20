# Result sequences and row counts, and the default semantics a driver hands out.
ferrow_test(dsi_results_tests
  ${CMAKE_CURRENT_LIST_DIR}/results_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/semantics_test.cpp
  LIBS DSI)
