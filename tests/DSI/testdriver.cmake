# The test driver on the DSI bases, registered through the driver factory.
# An object library: the registration is a static initialiser, which a static
# library would drop from programs that name nothing else in it.
add_library(dsi_test_driver OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/TestDSIDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/TestResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/TestBulkConverters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/TestColumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/TestQueryExecutor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/TestDataEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/PushedDataQueryExecutor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/SampleData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/SampleStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testdriver/SampleQueryExecutor.cpp)
target_include_directories(dsi_test_driver PUBLIC ${CMAKE_CURRENT_LIST_DIR}/testdriver)
target_link_libraries(dsi_test_driver PUBLIC DSI PRIVATE ferrow_warnings)
