# The driver library of the ODBC layer's tests: the layer with the in-memory
# test driver registered through the driver factory, linked as the product
# will be. Its exports are checked against the list.
ferrow_driver_library(ferrowodbctest $<TARGET_OBJECTS:dsi_test_driver> EXPORTS ODBC LIBS DSI)
add_test(NAME odbc_driver_library_exports
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_exports.sh $<TARGET_FILE:ferrowodbctest>
                 ${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.list)
