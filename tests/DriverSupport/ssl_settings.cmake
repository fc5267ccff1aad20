# The TLS, proxy and credential settings, the TLS and encryption helpers.
ferrow_test(ds_ssl_settings_tests ${CMAKE_CURRENT_LIST_DIR}/ssl_settings_test.cpp LIBS DriverSupport OpenSSL::Crypto)
# The driver-ID file and the once-per-process log line: a process each.
ferrow_test_program(ds_ssl_settings_process ${CMAKE_CURRENT_LIST_DIR}/ssl_settings_did_test.cpp
  LIBS DriverSupport ferrow_driver_id_key OpenSSL::Crypto)
ferrow_test_in_env(ds_ssl_settings_driver_id ds_ssl_settings_process "DriverIDTlsTest.*")
ferrow_test_in_env(ds_ssl_settings_trust_store_said_once ds_ssl_settings_process "SystemTrustStoreFallbackTest.*")
