# The typed readers of connection settings.
ferrow_test(ds_connection_utils_tests ${CMAKE_CURRENT_LIST_DIR}/connection_utils_test.cpp LIBS DriverSupport)

# Their lookup order over every source: the driver-ID file and the
# driver-wide configuration are read once per process, so each run in a
# process of its own, once with the driver-ID file turning the driver-wide
# configuration on.
ferrow_test_program(ds_connection_utils_sources ${CMAKE_CURRENT_LIST_DIR}/connection_utils_sources_test.cpp
  LIBS DriverSupport ferrow_driver_id_key OpenSSL::Crypto)
ferrow_test_in_env(ds_connection_utils_lookup_order ds_connection_utils_sources "*")
ferrow_test_in_env(ds_connection_utils_lookup_order_did_driver_wide ds_connection_utils_sources "*"
  FERROW_TEST_DID_DRIVER_WIDE=1)
