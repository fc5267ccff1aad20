# What the product keeps for the process, through unixODBC against the test
# server: the fetch threads' workers (reused by statements in sequence, two
# results fetching at once, a result closed mid-fetch, and a child program
# that unloads the driver or exits while a fetch is under way), and what it
# read of the configuration files (a data source edited between connects).
if(FERROW_UNIXODBC_LIBRARY)
  add_executable(drune_product_fetch_pool_child ${CMAKE_CURRENT_SOURCE_DIR}/product_fetch_pool_child.cpp)
  target_include_directories(drune_product_fetch_pool_child PRIVATE ${FERROW_ODBC_INCLUDE_DIR})
  target_link_libraries(drune_product_fetch_pool_child PRIVATE ${FERROW_UNIXODBC_LIBRARY})
  ferrow_unixodbc_test(drune_product_fetch_pool_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_fetch_pool_test.cpp THREADS)
  target_include_directories(drune_product_fetch_pool_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
  target_compile_definitions(drune_product_fetch_pool_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_FETCH_POOL_CHILD="$<TARGET_FILE:drune_product_fetch_pool_child>")
  add_dependencies(drune_product_fetch_pool_tests ferrowodbc64 drune_product_fetch_pool_child)
  target_link_libraries(drune_product_fetch_pool_tests PRIVATE ferrow_testserver)
  ferrow_unixodbc_test(drune_product_dsn_edit_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_dsn_edit_test.cpp)
  target_include_directories(drune_product_dsn_edit_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
  target_compile_definitions(drune_product_dsn_edit_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
  add_dependencies(drune_product_dsn_edit_tests ferrowodbc64)
  target_link_libraries(drune_product_dsn_edit_tests PRIVATE ferrow_testserver)
endif()
