# ferrow-hs2-server at its worker-thread limit as a child process, against
# the product library through unixODBC: the connect past the limit, and one
# that a freed slot lets through.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_full_server_tests ${CMAKE_CURRENT_SOURCE_DIR}/full_server_test.cpp THREADS)
  target_include_directories(drune_full_server_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC
    ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(drune_full_server_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_HS2_SERVER="$<TARGET_FILE:ferrow-hs2-server>")
  add_dependencies(drune_full_server_tests ferrowodbc64 ferrow-hs2-server)
endif()
