# A broken or hostile server end to end: pyodbc (Debian's python3-pyodbc)
# through unixODBC and the product library against ferrow-hs2-server's fault
# knobs (a garbled result file over an HTTPS file server of its own), and
# silent servers against the login and query time-outs. pyodbc is not built with
# the sanitizers, so only the plain build runs it.
if(FERROW_UNIXODBC_LIBRARY AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_hostile_server
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/hostile_server/hostile_server.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_hostile_server PROPERTIES TIMEOUT 480)
endif()
