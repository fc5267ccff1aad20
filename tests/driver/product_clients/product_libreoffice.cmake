# LibreOffice's own ODBC driver (sdbc:odbc, libreoffice-base-nogui) in a
# headless soffice of the test's own, driven through UNO (python3-uno) from
# Debian's own interpreter, where the uno module is. Included from
# product_clients.cmake, whose arguments it shares; soffice by its name when
# it is not found, so that the test fails rather than disappears.
ferrow_client_program(FERROW_SOFFICE soffice)
add_test(NAME drune_client_libreoffice
         COMMAND /usr/bin/python3 ${FERROW_CLIENTS_DIR}/product_libreoffice.py ${FERROW_CLIENTS_ARGUMENTS}
                 ${FERROW_SOFFICE})
# The script's own watchdog ends soffice before this bound is reached.
set_tests_properties(drune_client_libreoffice PROPERTIES TIMEOUT 600 ENVIRONMENT "LC_ALL=C.UTF-8")
