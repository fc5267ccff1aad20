# The default (translated) road against the test server in this process.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_default_road_server_tests ${CMAKE_CURRENT_LIST_DIR}/default_road_server_test.cpp)
  target_include_directories(drune_default_road_server_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
  target_compile_definitions(drune_default_road_server_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
  add_dependencies(drune_default_road_server_tests ferrowodbc64)
  # SQLite answers the same queries over the system table's rows.
  pkg_check_modules(DEFAULT_ROAD_SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
  target_link_libraries(drune_default_road_server_tests PRIVATE ferrow_testserver PkgConfig::DEFAULT_ROAD_SQLITE3)
endif()
