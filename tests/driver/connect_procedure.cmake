# The connect procedure: reading and reconciling the connection keys. The
# driver-wide switches are fixed once per process, so each configuration
# runs in a process of its own.
ferrow_test_program(drune_connect_procedure ${CMAKE_CURRENT_SOURCE_DIR}/connect_procedure_test.cpp
  LIBS driver ferrow_driver_id_key OpenSSL::Crypto)
target_include_directories(drune_connect_procedure PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverSupport)
target_compile_definitions(drune_connect_procedure PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
ferrow_test_in_env(drune_connect_procedure_default drune_connect_procedure "ConnectProcedureTest.*"
  FERROW_TEST_DRIVER_WIDE=default)
ferrow_test_in_env(drune_connect_procedure_test_settings drune_connect_procedure "ConnectProcedureTest.DriverWide*"
  FERROW_TEST_DRIVER_WIDE=test-settings)
