# The server's result types the engine describes statements with, and the
# coercion handler that hands them to the engine.
ferrow_test(drune_spark_type_rules_tests ${CMAKE_CURRENT_LIST_DIR}/spark_type_rules_test.cpp LIBS driver)
target_include_directories(drune_spark_type_rules_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
