# The catalog functions of the product library end to end: pyodbc and isql
# through unixODBC against ferrow-hs2-server, without and with server
# catalogs. The real clients are not built with the sanitizers, so only the
# plain build runs them.
find_program(FERROW_ISQL isql)
if(FERROW_ISQL AND FERROW_UNIXODBC_LIBRARY AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_catalog_functions
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/acceptance/catalog_functions.sh $<TARGET_FILE:ferrow-hs2-server>
                   $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_catalog_functions PROPERTIES TIMEOUT 180)
  # The same under a Turkish locale, where names with an 'i' must fold alike.
  add_test(NAME drune_catalog_functions_turkish
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/acceptance/turkish_locale.sh
                   sh ${CMAKE_CURRENT_LIST_DIR}/acceptance/catalog_functions.sh $<TARGET_FILE:ferrow-hs2-server>
                   $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_catalog_functions_turkish PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
