# Service discovery and its REST client, against real components each test
# program starts and stops: the scripted HTTP(S) responder of the OAuth
# tests (python3's http.server), tinyproxy, certificates made by openssl, a
# ZooKeeper server and the test server.
set(FERROW_DISCOVERY_TEST_DEFINITIONS
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/"
  FERROW_TOKEN_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport/token_server.py")
set(FERROW_DISCOVERY_TEST_INCLUDES ${PROJECT_SOURCE_DIR}/tests/DriverOAuthSupport ${PROJECT_SOURCE_DIR}/tests/testserver)

ferrow_test(drune_rest_action_tests ${CMAKE_CURRENT_SOURCE_DIR}/rest_action_test.cpp LIBS driver)
ferrow_test(drune_qlsd_client_tests ${CMAKE_CURRENT_SOURCE_DIR}/qlsd_client_test.cpp LIBS driver)
ferrow_test(drune_zookeeper_records_tests ${CMAKE_CURRENT_SOURCE_DIR}/zookeeper_records_test.cpp LIBS driver)
foreach(program drune_rest_action_tests drune_qlsd_client_tests drune_zookeeper_records_tests)
  target_compile_definitions(${program} PRIVATE ${FERROW_DISCOVERY_TEST_DEFINITIONS})
  target_include_directories(${program} PRIVATE ${FERROW_DISCOVERY_TEST_INCLUDES})
endforeach()

# The server lists are process-wide, and "MaxNumServerLists" is read once:
# the limited case runs in a process of its own.
ferrow_test_program(drune_server_lists ${CMAKE_CURRENT_SOURCE_DIR}/server_lists_test.cpp LIBS driver)
target_compile_definitions(drune_server_lists PRIVATE ${FERROW_DISCOVERY_TEST_DEFINITIONS})
ferrow_test_in_env(drune_server_lists_default drune_server_lists "ServerListsTest.*:-ServerListsTest.Limited*"
  FERROW_TEST_SERVER_LISTS=default)
ferrow_test_in_env(drune_server_lists_limited drune_server_lists "ServerListsTest.Limited*"
  FERROW_TEST_MAX_SERVER_LISTS=2)

# One ZooKeeper server (a Java program) serves every case of the program,
# so its cases run in one process. The client's watcher runs on the ZooKeeper
# client's own thread.
ferrow_test_program(drune_zookeeper_discovery THREADS ${CMAKE_CURRENT_SOURCE_DIR}/zookeeper_discovery_test.cpp
  LIBS driver ferrow_testserver ferrow_driver_id_key OpenSSL::Crypto)
target_compile_definitions(drune_zookeeper_discovery PRIVATE ${FERROW_DISCOVERY_TEST_DEFINITIONS})
target_include_directories(drune_zookeeper_discovery PRIVATE ${FERROW_DISCOVERY_TEST_INCLUDES}
  ${PROJECT_SOURCE_DIR}/tests/DriverSupport)
target_include_directories(drune_zookeeper_discovery SYSTEM PRIVATE ${ZOOKEEPER_INCLUDE_DIR})
ferrow_test_in_env(drune_zookeeper_discovery drune_zookeeper_discovery "ZooKeeperDiscoveryTest.*"
  FERROW_TEST_ZOOKEEPER=1)

# The connection factory's discovery loops end to end, against status
# endpoints and the test server.
ferrow_test(drune_cxn_factory_discovery_tests ${CMAKE_CURRENT_SOURCE_DIR}/cxn_factory_discovery_test.cpp
  LIBS driver ferrow_testserver)
target_compile_definitions(drune_cxn_factory_discovery_tests PRIVATE ${FERROW_DISCOVERY_TEST_DEFINITIONS})
target_include_directories(drune_cxn_factory_discovery_tests PRIVATE ${FERROW_DISCOVERY_TEST_INCLUDES})
