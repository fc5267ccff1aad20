# The heartbeat manager on real pool threads, in virtual time.
ferrow_test(ds_heartbeat_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/heartbeat_test.cpp LIBS DriverSupport)

# The maximum sleep from the driver-wide configuration, read once per
# process: in a process of its own.
ferrow_test_program(ds_heartbeat_setting_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/heartbeat_setting_test.cpp
  LIBS DriverSupport)
ferrow_test_in_env(ds_heartbeat_setting ds_heartbeat_setting_tests "HeartbeatSettingTest.*")
