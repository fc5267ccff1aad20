# The connect procedure: reading and reconciling the connection keys. The
# driver-wide switches, the edition and the trace channel are fixed once per
# process, so each configuration runs in a process of its own.
ferrow_test_program(drune_connect_procedure ${CMAKE_CURRENT_SOURCE_DIR}/connect_procedure_test.cpp
  LIBS driver ferrow_driver_id_key OpenSSL::Crypto)
target_include_directories(drune_connect_procedure PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverSupport
  ${PROJECT_SOURCE_DIR}/tests/Support)
target_compile_definitions(drune_connect_procedure PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
# The trust-store fallback is logged once per process: it has one of its own.
ferrow_test_in_env(drune_connect_procedure_default drune_connect_procedure
  "ConnectProcedureTest.*-ConnectProcedureTest.TrustStore*" FERROW_TEST_DRIVER_WIDE=default)
# Test settings announce themselves on the trace channel at level 2 too.
ferrow_test_in_env(drune_connect_procedure_test_settings drune_connect_procedure "ConnectProcedureTest.DriverWide*"
  FERROW_TEST_DRIVER_WIDE=test-settings "HK7FZ=2f:${CMAKE_CURRENT_BINARY_DIR}/connect_test_settings_trace.log")
ferrow_test_in_env(drune_connect_procedure_trust_store drune_connect_procedure "ConnectProcedureTest.TrustStore*"
  FERROW_TEST_DRIVER_WIDE=default)
ferrow_test_in_env(drune_connect_procedure_edition drune_connect_procedure "ConnectProcedureTest.Edition*"
  FERROW_TEST_DRIVER_WIDE=default FERROW_TEST_EDITION=tables-by-query)
ferrow_test_in_env(drune_connect_procedure_client_credentials drune_connect_procedure "ConnectProcedureTest.Edition*"
  FERROW_TEST_DRIVER_WIDE=default FERROW_TEST_EDITION=client-credentials)
ferrow_test_in_env(drune_connect_procedure_trace drune_connect_procedure "ConnectProcedureTest.Secrets*"
  FERROW_TEST_DRIVER_WIDE=trace "HK7FZ=6f:${CMAKE_CURRENT_BINARY_DIR}/connect_secrets_trace.log")
