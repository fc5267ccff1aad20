# The product's result sets and the query executor over a scripted client,
# and (THREADS) SQLCancel's thread against executions and fetches.
foreach(program result_sets result_sets_threads)
  set(labels)
  if(program STREQUAL "result_sets_threads")
    set(labels THREADS)
  endif()
  ferrow_test(drune_${program}_tests ${labels} ${CMAKE_CURRENT_LIST_DIR}/${program}_test.cpp LIBS driver)
  target_compile_definitions(drune_${program}_tests PRIVATE
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
  target_include_directories(drune_${program}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/DSI)
endforeach()

# Statements of an application through unixODBC and the product library,
# against the test server in this process.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_product_statements_tests ${CMAKE_CURRENT_LIST_DIR}/product_statements_test.cpp)
  target_include_directories(drune_product_statements_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
  target_compile_definitions(drune_product_statements_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
  add_dependencies(drune_product_statements_tests ferrowodbc64)
  target_link_libraries(drune_product_statements_tests PRIVATE ferrow_testserver)
endif()

# The dialect's texts against the test server in this process.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_dialect_server_tests ${CMAKE_CURRENT_LIST_DIR}/dialect_server_test.cpp)
  target_include_directories(drune_dialect_server_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
  target_compile_definitions(drune_dialect_server_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
  add_dependencies(drune_dialect_server_tests ferrowodbc64)
  target_link_libraries(drune_dialect_server_tests PRIVATE ferrow_testserver)
endif()

# ODBC's functions and markers on the engine's own executor and on the
# translated road against the test server in this process, the expected
# answers computed from ODBC's definitions.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_odbc_functions_roads_tests ${CMAKE_CURRENT_LIST_DIR}/odbc_functions_roads_test.cpp)
  target_include_directories(drune_odbc_functions_roads_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
  target_compile_definitions(drune_odbc_functions_roads_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_ENGINE_DRIVER_LIBRARY="$<TARGET_FILE:ferrowsqlenginetest>")
  add_dependencies(drune_odbc_functions_roads_tests ferrowodbc64 ferrowsqlenginetest)
  target_link_libraries(drune_odbc_functions_roads_tests PRIVATE ferrow_testserver)
endif()
