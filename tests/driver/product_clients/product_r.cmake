# R's RODBC (r-cran-rodbc, with r-base-core's Rscript), included from
# product_clients.cmake. --vanilla keeps the machine's R profiles and
# environment files out; the script loads the Debian package's RODBC by its
# path, whatever user libraries the machine has.
ferrow_client_program(FERROW_RSCRIPT Rscript)
add_test(NAME drune_client_r
         COMMAND ${FERROW_RSCRIPT} --vanilla ${FERROW_CLIENTS_DIR}/product_r.R ${FERROW_CLIENTS_ARGUMENTS})
set_tests_properties(drune_client_r PROPERTIES TIMEOUT 180 ENVIRONMENT "LC_ALL=C.UTF-8")
