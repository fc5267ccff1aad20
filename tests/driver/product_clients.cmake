# The ODBC clients Debian ships, each driven as its users write code, through
# unixODBC and the product library against ferrow-hs2-server run as a child.
# A suite whose client package is missing fails (scripts/install-deps.sh
# installs them); none is built with the sanitizers: the plain build only.
if(FERROW_UNIXODBC_LIBRARY AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  set(FERROW_CLIENTS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/product_clients)
  set(FERROW_CLIENTS_ARGUMENTS $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64>
      ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  # Python's pyodbc (python3-pyodbc), with and without fast_executemany, and
  # pandas' read_sql over it (python3-pandas): Debian's own interpreter,
  # where its packages are.
  ferrow_client_suite(drune_client_python
    COMMAND /usr/bin/python3 ${FERROW_CLIENTS_DIR}/product_python.py ${FERROW_CLIENTS_ARGUMENTS}
    TIMEOUT 120 ENVIRONMENT "LC_ALL=C.UTF-8")
  # Perl's DBI with DBD::ODBC (libdbd-odbc-perl).
  ferrow_client_suite(drune_client_perl
    COMMAND /usr/bin/perl ${FERROW_CLIENTS_DIR}/product_perl.pl ${FERROW_CLIENTS_ARGUMENTS}
    TIMEOUT 120 ENVIRONMENT "LC_ALL=C.UTF-8")
  # Each interpreter by its name when it is not found, so that the test
  # fails rather than disappears.
  macro(ferrow_client_program variable name)
    find_program(${variable} ${name})
    if(NOT ${variable})
      set(${variable} ${name})
    endif()
  endmacro()
  # Tcl's tdbc::odbc (tcl8.6-tdbc-odbc).
  ferrow_client_program(FERROW_TCLSH tclsh8.6)
  ferrow_client_suite(drune_client_tcl
    COMMAND ${FERROW_TCLSH} ${FERROW_CLIENTS_DIR}/product_tcl.tcl ${FERROW_CLIENTS_ARGUMENTS}
    TIMEOUT 120 ENVIRONMENT "LC_ALL=C.UTF-8")
  # PHP's odbc extension (php-odbc, with php-cli).
  ferrow_client_program(FERROW_PHP php)
  ferrow_client_suite(drune_client_php
    COMMAND ${FERROW_PHP} ${FERROW_CLIENTS_DIR}/product_php.php ${FERROW_CLIENTS_ARGUMENTS}
    TIMEOUT 120 ENVIRONMENT "LC_ALL=C.UTF-8")
  # Ruby's ruby-odbc (ruby-odbc), its ANSI build and its UTF-8 build, one
  # process each. The package finds no driver manager by itself (its dlopen
  # of unixODBC fails): unixODBC is preloaded, as its users must. -W0 quiets
  # the client's own deprecation warnings.
  ferrow_client_program(FERROW_RUBY ruby)
  foreach(build odbc odbc_utf8)
    ferrow_client_suite(drune_client_ruby_${build}
      COMMAND ${FERROW_RUBY} -W0 ${FERROW_CLIENTS_DIR}/product_ruby.rb ${FERROW_CLIENTS_ARGUMENTS} ${build}
      TIMEOUT 120 ENVIRONMENT "LC_ALL=C.UTF-8;LD_PRELOAD=${FERROW_UNIXODBC_LIBRARY}")
  endforeach()
  # Erlang/OTP's odbc application (erlang-odbc).
  ferrow_client_program(FERROW_ESCRIPT escript)
  ferrow_client_suite(drune_client_erlang
    COMMAND ${FERROW_ESCRIPT} ${FERROW_CLIENTS_DIR}/product_erlang.escript ${FERROW_CLIENTS_ARGUMENTS}
    TIMEOUT 180 ENVIRONMENT "LC_ALL=C.UTF-8")
  # unixODBC's isql and iusql (unixodbc), as shell scripts and administrators
  # run them; the script beside the older isql session.
  ferrow_client_suite(drune_client_isql
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/product_isql/client_isql.sh ${FERROW_CLIENTS_ARGUMENTS}
    TIMEOUT 180 ENVIRONMENT "LC_ALL=C.UTF-8")
  include(${FERROW_CLIENTS_DIR}/product_qt.cmake)
  include(${FERROW_CLIENTS_DIR}/product_r.cmake)
  # SOCI's ODBC back end and POCO Data's ODBC connector, each a C++ program.
  include(${FERROW_CLIENTS_DIR}/cpp/cpp_clients.cmake)
  include(${FERROW_CLIENTS_DIR}/product_libreoffice.cmake)
endif()
