# The product library through the real unixODBC driver manager, beside the
# test driver library, and the check that it exports exactly the ODBC
# functions.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_product_unixodbc_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_unixodbc_test.cpp)
  target_include_directories(drune_product_unixodbc_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
  target_compile_definitions(drune_product_unixodbc_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
  add_dependencies(drune_product_unixodbc_tests ferrowodbc64)
  # The test server, in this process, for a connect that opens a session.
  target_link_libraries(drune_product_unixodbc_tests PRIVATE ferrow_testserver)
endif()
add_test(NAME drune_product_library_exports
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/ODBC/check_exports.sh $<TARGET_FILE:ferrowodbc64>
                 ${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.list)
