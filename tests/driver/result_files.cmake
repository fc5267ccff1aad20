# Cloud result files: straggler detection over a clock the test moves, and
# the download handler and manager against the scripted HTTPS responder
# (python3's http.server with ssl), tinyproxy and certificates made by the
# openssl command, each started and stopped by the test.
ferrow_test(drune_straggler_manager_tests ${CMAKE_CURRENT_LIST_DIR}/straggler_manager_test.cpp LIBS driver)
ferrow_test(drune_result_file_download_tests THREADS ${CMAKE_CURRENT_LIST_DIR}/result_file_download_test.cpp
  LIBS driver)
target_include_directories(drune_result_file_download_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport)
target_compile_definitions(drune_result_file_download_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/"
  FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py")
# The download threads' maximum from the driver configuration, read once per
# process: absent, 0 and not a number, each in its own process.
foreach(value absent 0 many)
  ferrow_test_in_env(drune_result_file_download_threads_${value} drune_result_file_download_tests
    "ResultFileManagerTest.TheConfiguredThreadMaximumIsReadOnce" "FERROW_TEST_MAX_THREADS=${value}")
endforeach()
# The system trust store when no trust file is set: OpenSSL's default file,
# here a copy of the test's CA that the test writes and names itself.
ferrow_test_in_env(drune_result_file_download_system_store drune_result_file_download_tests
  "ResultFileDownloadTest.WithoutATrustFileTheSystemStoreDecides"
  "FERROW_TEST_CA_IN_SYSTEM_STORE=1")
# The test server's result links through the manager into the Arrow buffer,
# the files served by the scripted HTTPS file server.
ferrow_test(drune_result_links_end_to_end_tests EXTENSION_PROFILE THREADS ${CMAKE_CURRENT_LIST_DIR}/result_links_end_to_end_test.cpp
  LIBS driver ferrow_testserver)
target_include_directories(drune_result_links_end_to_end_tests PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/testserver ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport)
target_compile_definitions(drune_result_links_end_to_end_tests PRIVATE
  FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py")
