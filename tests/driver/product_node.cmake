# Node's odbc package (pinned in product_node/package-lock.json, built from
# source against unixODBC's headers) drives the product library through
# unixODBC against ferrow-hs2-server. The build copies the client beside the
# build tree; the first test installs its packages there with npm ci. Node and
# its addon are not built with the sanitizers: the plain build only.
find_program(FERROW_NODE node)
find_program(FERROW_NPM npm)
if(FERROW_NODE AND FERROW_NPM AND FERROW_UNIXODBC_LIBRARY AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  set(FERROW_NODE_CLIENT_DIR ${CMAKE_CURRENT_BINARY_DIR}/product_node)
  foreach(file package.json package-lock.json product_node.js)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/product_node/${file} ${FERROW_NODE_CLIENT_DIR}/${file} COPYONLY)
  endforeach()
  # A stalled download is dropped after a minute and tried again, rather
  # than held for npm's five minutes a try past the test's time-out.
  add_test(NAME drune_product_node_packages
           COMMAND ${FERROW_NPM} ci --no-audit --no-fund --prefer-offline --loglevel=error
                   --fetch-timeout=60000 --fetch-retries=5
           WORKING_DIRECTORY ${FERROW_NODE_CLIENT_DIR})
  # The addon is compiled here, never fetched as a prebuilt binary.
  set_tests_properties(drune_product_node_packages PROPERTIES FIXTURES_SETUP node_odbc TIMEOUT 600
                       ENVIRONMENT "npm_config_build_from_source=true")
  add_test(NAME drune_product_node
           COMMAND ${FERROW_NODE} --expose-gc --test-reporter=spec product_node.js $<TARGET_FILE:ferrow-hs2-server>
                   $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/
           WORKING_DIRECTORY ${FERROW_NODE_CLIENT_DIR})
  # --expose-gc: the bulk case collects V8's garbage to measure the peak the
  # addon and the driver make.
  set_tests_properties(drune_product_node PROPERTIES FIXTURES_REQUIRED node_odbc TIMEOUT 300)
endif()
