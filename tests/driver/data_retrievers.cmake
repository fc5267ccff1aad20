# The value retrievers and column preparers over hand-built row sets.
ferrow_test(drune_data_retrievers_tests ${CMAKE_CURRENT_LIST_DIR}/data_retrievers_test.cpp LIBS driver)
target_include_directories(drune_data_retrievers_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI
  ${PROJECT_SOURCE_DIR}/tests/Support)
