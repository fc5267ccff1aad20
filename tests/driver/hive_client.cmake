# The backend client wrappers, pool and factories.
ferrow_test(drune_tcli_thread_safe_client_tests THREADS
  ${CMAKE_CURRENT_SOURCE_DIR}/tcli_thread_safe_client_test.cpp LIBS driver)
target_include_directories(drune_tcli_thread_safe_client_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverSupport)
