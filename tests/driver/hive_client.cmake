# The backend client wrappers, pool and factories.
ferrow_test(drune_tcli_thread_safe_client_tests THREADS
  ${CMAKE_CURRENT_SOURCE_DIR}/tcli_thread_safe_client_test.cpp LIBS driver)
target_include_directories(drune_tcli_thread_safe_client_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverSupport)

# Two calls sent before the first reply is read, over a loopback stream.
ferrow_test(drune_pipelined_calls_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/pipelined_calls_test.cpp LIBS driver)
target_include_directories(drune_pipelined_calls_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverSupport)

# The HiveServer1 connection client against the test server's HiveServer1
# face in this process.
ferrow_test(drune_thrift_hive_thread_safe_client_tests THREADS
  ${CMAKE_CURRENT_SOURCE_DIR}/thrift_hive_thread_safe_client_test.cpp LIBS driver ferrow_testserver)
target_include_directories(drune_thrift_hive_thread_safe_client_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverSupport)

# The wake-up of a call's waits by a cancel.
ferrow_test(drune_interruptible_wait_tests ${CMAKE_CURRENT_SOURCE_DIR}/interruptible_wait_test.cpp LIBS driver)

# The connection pool and the client factory over connections without a
# server.
set(FERROW_HIVE_CLIENT_TEST_DEFINITIONS FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
ferrow_test(drune_hive_cxn_pool_tests ${CMAKE_CURRENT_SOURCE_DIR}/hive_cxn_pool_test.cpp LIBS driver)
target_compile_definitions(drune_hive_cxn_pool_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})
ferrow_test(drune_hive_client_factory_tests ${CMAKE_CURRENT_SOURCE_DIR}/hive_client_factory_test.cpp LIBS driver)
target_compile_definitions(drune_hive_client_factory_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})
ferrow_test(drune_hive_client_threads_tests THREADS ${CMAKE_CURRENT_SOURCE_DIR}/hive_client_threads_test.cpp LIBS driver)
target_compile_definitions(drune_hive_client_threads_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})

# The connection factory against the test server in this process, tinyproxy
# and certificates made by the openssl command.
ferrow_test(drune_hive_cxn_factory_server_tests EXTENSION_PROFILE THREADS ${CMAKE_CURRENT_SOURCE_DIR}/hive_cxn_factory_server_test.cpp
  LIBS driver ferrow_testserver)
target_include_directories(drune_hive_cxn_factory_server_tests PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/ThriftExtension ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport)
target_compile_definitions(drune_hive_cxn_factory_server_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS}
  FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py")

# The Kerberos tokens of the Negotiate header: the principal rules here, the
# acceptance against a real MIT KDC made by the script (cases KerberosKdc.*).
ferrow_test_program(drune_kerberos_token_test ${CMAKE_CURRENT_SOURCE_DIR}/kerberos_token_test.cpp LIBS driver)
add_test(NAME drune_kerberos_token_rules COMMAND drune_kerberos_token_test --gtest_filter=KerberosTokenFactory.*)
add_test(NAME drune_kerberos_token_kdc
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/kdc/run-kdc-test.sh $<TARGET_FILE:drune_kerberos_token_test>)
# 77: the Kerberos server packages are not installed.
set_tests_properties(drune_kerberos_token_kdc PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# The status checks and the session manager over scripted replies.
ferrow_test(drune_tcli_service_utils_tests ${CMAKE_CURRENT_SOURCE_DIR}/tcli_service_utils_test.cpp LIBS driver)
target_compile_definitions(drune_tcli_service_utils_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})
ferrow_test(drune_session_manager_tests ${CMAKE_CURRENT_SOURCE_DIR}/session_manager_test.cpp LIBS driver)
target_compile_definitions(drune_session_manager_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})
ferrow_test(drune_tcli_service_client_tests ${CMAKE_CURRENT_SOURCE_DIR}/tcli_service_client_test.cpp LIBS driver)
target_compile_definitions(drune_tcli_service_client_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})

# The HiveServer2 client from several threads against the test server.
ferrow_test(drune_hive_client_server_threads_tests THREADS
  ${CMAKE_CURRENT_SOURCE_DIR}/hive_client_server_threads_test.cpp LIBS driver ferrow_testserver)
target_compile_definitions(drune_hive_client_server_threads_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})
# HTTP connections through the retry client against the test server's HTTP
# front in this process.
ferrow_test(drune_http_retry_client_tests ${CMAKE_CURRENT_SOURCE_DIR}/http_retry_client_test.cpp
  LIBS driver ferrow_testserver)
target_include_directories(drune_http_retry_client_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport)
target_compile_definitions(drune_http_retry_client_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS}
  FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py")

# OCI token refresh: the handler's schedule, request signing and replies, and
# a whole refresh against the scripted HTTPS token server.
ferrow_test(drune_oci_token_refresh_tests ${CMAKE_CURRENT_SOURCE_DIR}/oci_token_refresh_test.cpp LIBS driver)
target_include_directories(drune_oci_token_refresh_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport)
target_compile_definitions(drune_oci_token_refresh_tests PRIVATE
  FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py")
ferrow_test(drune_http_retry_threads_tests THREADS ${CMAKE_CURRENT_SOURCE_DIR}/http_retry_threads_test.cpp
  LIBS driver ferrow_testserver)
target_compile_definitions(drune_http_retry_threads_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})

# The fault-emulation clients over gmock connections and in-memory
# transports; the fetch counts of two statements' threads at once.
ferrow_test(drune_error_emulation_decorator_tests ${CMAKE_CURRENT_SOURCE_DIR}/error_emulation_decorator_test.cpp
  LIBS driver)
target_compile_definitions(drune_error_emulation_decorator_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})
ferrow_test(drune_error_emulation_threads_tests THREADS
  ${CMAKE_CURRENT_SOURCE_DIR}/error_emulation_threads_test.cpp LIBS driver)
ferrow_test(drune_http_emulation_clients_tests ${CMAKE_CURRENT_SOURCE_DIR}/http_emulation_clients_test.cpp LIBS driver)
target_compile_definitions(drune_http_emulation_clients_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})

# The HiveServer1 client's statement road, result schema and catalog lists
# against the test server's HiveServer1 mode in this process.
ferrow_test(drune_thrift_hive_client_server_tests THREADS
  ${CMAKE_CURRENT_SOURCE_DIR}/thrift_hive_client_server_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/thrift_hive_result_schema_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/thrift_hive_catalog_test.cpp LIBS driver ferrow_testserver)
target_include_directories(drune_thrift_hive_client_server_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
target_compile_definitions(drune_thrift_hive_client_server_tests PRIVATE ${FERROW_HIVE_CLIENT_TEST_DEFINITIONS})
