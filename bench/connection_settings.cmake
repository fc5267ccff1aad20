# One connect's settings work over a 50-key data source read through
# unixODBC's installer library, on a connection of the test driver (target:
# under 10 ms).
if(TARGET dsi_test_driver)
  ferrow_bench(bench_connection_settings ${CMAKE_CURRENT_LIST_DIR}/bench_connection_settings.cpp
    LIBS ODBC dsi_test_driver)
endif()
