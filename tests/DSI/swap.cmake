# Swap devices, swap managers and temporary tables. The memory manager is
# made once per process from the environment's configuration (see
# swap_testing.h): the programs run as discovered under memory strategy 2,
# and their main cases again under strategies 1 and 3 and with encrypted swap
# files.
ferrow_test(dsi_swap_tests
  ${CMAKE_CURRENT_LIST_DIR}/swap_device_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/swap_manager_test.cpp
  LIBS DSI)
ferrow_test_in_env(dsi_swap_tests_memory_only dsi_swap_tests "*"
  FERROW_TEST_MEMORY_STRATEGY=1)
ferrow_test_in_env(dsi_swap_tests_no_block_cap dsi_swap_tests "SwapManagerTest*:*Model*"
  FERROW_TEST_MEMORY_STRATEGY=3)
ferrow_test_in_env(dsi_swap_tests_encrypted dsi_swap_tests "SwapManagerTest*:*Model*"
  FERROW_TEST_MEMORY_STRATEGY=2 FERROW_TEST_ENCRYPT_SWAP=1)

ferrow_test(dsi_temporary_table_tests ${CMAKE_CURRENT_LIST_DIR}/temporary_table_test.cpp LIBS DSI)
ferrow_test_in_env(dsi_temporary_table_tests_memory_only dsi_temporary_table_tests "*"
  FERROW_TEST_MEMORY_STRATEGY=1)
ferrow_test_in_env(dsi_temporary_table_tests_no_block_cap dsi_temporary_table_tests "*Model*"
  FERROW_TEST_MEMORY_STRATEGY=3)
ferrow_test_in_env(dsi_temporary_table_tests_encrypted dsi_temporary_table_tests "*Model*"
  FERROW_TEST_MEMORY_STRATEGY=2 FERROW_TEST_ENCRYPT_SWAP=1)
