# ferrow-hs2-server as a child process, stopped with SIGSTOP at a connect, a
# statement and a fetch, against the product library through unixODBC.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_frozen_server_tests ${CMAKE_CURRENT_SOURCE_DIR}/frozen_server_test.cpp THREADS)
  target_include_directories(drune_frozen_server_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC
    ${PROJECT_SOURCE_DIR}/tests/ThriftExtension ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(drune_frozen_server_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_HS2_SERVER="$<TARGET_FILE:ferrow-hs2-server>")
  add_dependencies(drune_frozen_server_tests ferrowodbc64 ferrow-hs2-server)
endif()
