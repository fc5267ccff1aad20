# Connection and statement property tables, and the connection property groups.
ferrow_test(dsi_properties_tests
  ${CMAKE_CURRENT_LIST_DIR}/conn_properties_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stmt_properties_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property_utilities_test.cpp
  LIBS DSI)
