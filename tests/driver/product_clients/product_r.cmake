# R's RODBC (r-cran-rodbc, with r-base-core's Rscript), included from
# product_clients.cmake. --vanilla keeps the machine's R profiles and
# environment files out; the script loads the Debian package's RODBC by its
# path, whatever user libraries the machine has.
ferrow_client_program(FERROW_RSCRIPT Rscript)
ferrow_client_suite(drune_client_r
  COMMAND ${FERROW_RSCRIPT} --vanilla ${FERROW_CLIENTS_DIR}/product_r.R ${FERROW_CLIENTS_ARGUMENTS}
  TIMEOUT 180 ENVIRONMENT "LC_ALL=C.UTF-8")
