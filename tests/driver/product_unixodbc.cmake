# The product library through the real unixODBC driver manager, beside the
# test driver library, and again with the driver configuration's test switch
# on; and the check that it exports exactly the ODBC functions.
if(FERROW_UNIXODBC_LIBRARY)
  foreach(program product_unixodbc product_unixodbc_keys)
    ferrow_unixodbc_test(drune_${program}_tests ${CMAKE_CURRENT_SOURCE_DIR}/${program}_test.cpp)
    target_include_directories(drune_${program}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
    target_compile_definitions(drune_${program}_tests PRIVATE
      FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
    add_dependencies(drune_${program}_tests ferrowodbc64)
    # The test server, in this process, for a connect that opens a session.
    target_link_libraries(drune_${program}_tests PRIVATE ferrow_testserver)
  endforeach()
endif()
add_test(NAME drune_product_library_exports
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/ODBC/check_exports.sh $<TARGET_FILE:ferrowodbc64>
                 ${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.list)
# isql (not built with the sanitizers, so the plain build only) connects to
# ferrow-hs2-server run as a child.
find_program(FERROW_ISQL isql)
if(FERROW_ISQL AND FERROW_UNIXODBC_LIBRARY AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_product_isql
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/product_isql/product_isql.sh $<TARGET_FILE:ferrow-hs2-server>
                   $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_product_isql PROPERTIES TIMEOUT 120)
endif()
