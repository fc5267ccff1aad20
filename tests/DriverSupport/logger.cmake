# The driver-support logger: the connection's logging keys on the driver-wide
# defaults, and threads writing while a connection moves its log.
ferrow_test(ds_logger_tests ${CMAKE_CURRENT_LIST_DIR}/logger_test.cpp LIBS DriverSupport)
ferrow_test(ds_logger_threads_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/logger_threads_test.cpp LIBS DriverSupport)

# The driver-wide settings are read once per process.
ferrow_test_program(ds_logger_driver_wide ${CMAKE_CURRENT_LIST_DIR}/logger_driver_wide_test.cpp LIBS DriverSupport)
ferrow_test_in_env(ds_logger_driver_wide_settings ds_logger_driver_wide "DSLoggerDriverWideTest.*")
