# The value retrievers and column preparers over hand-built row sets.
ferrow_test(drune_data_retrievers_tests ${CMAKE_CURRENT_LIST_DIR}/data_retrievers_test.cpp LIBS driver)
target_include_directories(drune_data_retrievers_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/Support)

# The HiveServer1 retrievers over hand-made text cells.
ferrow_test(drune_hs1_data_retrievers_tests ${CMAKE_CURRENT_LIST_DIR}/hs1_data_retrievers_test.cpp LIBS driver)
target_include_directories(drune_hs1_data_retrievers_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/Support)
