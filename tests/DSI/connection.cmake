# The connection base: defaults, reset, settings, lazily made factories.
ferrow_test(dsi_connection_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/connection_test.cpp
  LIBS DSI)
