# The driver and environment bases through the test driver.
ferrow_test(dsi_driver_base_tests
  ${CMAKE_CURRENT_LIST_DIR}/driver_base_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/environment_test.cpp
  LIBS dsi_test_driver DSI)

# The driver log's name prefix is made once per process: each case in a
# process of its own.
ferrow_test_program(dsi_driver_log_prefix ${CMAKE_CURRENT_LIST_DIR}/driver_log_prefix_test.cpp
  LIBS dsi_test_driver DSI)
ferrow_test_in_env(dsi_driver_log_prefix_on dsi_driver_log_prefix "DriverLogPrefixTest.*")
ferrow_test_in_env(dsi_driver_log_prefix_off dsi_driver_log_prefix "DriverLogPrefixOffTest.*")

