# The C++ database libraries Debian ships with an ODBC back end, each driven
# by a small program written as their users write code: SOCI (libsoci-dev,
# libsoci-odbc4.0) and POCO Data (libpoco-dev). A library that is missing
# still gets its test, which fails saying what to install.
set(FERROW_CPP_CLIENTS_DIR ${CMAKE_CURRENT_LIST_DIR})

# A registered test that fails, naming what is missing.
function(ferrow_missing_client name what)
  add_test(NAME ${name} COMMAND sh -c "echo \"$0 cannot be built: $1 is missing (scripts/install-deps.sh installs it)\"; exit 1"
           ${name} "${what}")
endfunction()

function(ferrow_cpp_client name source)
  cmake_parse_arguments(C "" "" "INCLUDES;LIBS" ${ARGN})
  add_executable(${name} ${FERROW_CPP_CLIENTS_DIR}/${source} ${FERROW_CPP_CLIENTS_DIR}/client_environment.cpp)
  # The libraries' own headers warn under the project's flags: they are
  # the system's.
  target_include_directories(${name} SYSTEM PRIVATE ${C_INCLUDES})
  target_include_directories(${name} PRIVATE ${FERROW_CPP_CLIENTS_DIR} ${PROJECT_SOURCE_DIR}/tests/common)
  target_link_libraries(${name} PRIVATE ${C_LIBS} GTest::gtest ferrow_warnings)
  ferrow_client_suite(${name} COMMAND ${name} ${FERROW_CLIENTS_ARGUMENTS} TIMEOUT 300 ENVIRONMENT "LC_ALL=C.UTF-8")
  set_tests_properties(${name} ${name}_extensions PROPERTIES FAIL_REGULAR_EXPRESSION "Running 0 tests")
endfunction()

# SOCI loads its ODBC back end by name at run time; the suite links it too,
# for the back end's own error class, which carries the SQLSTATE.
find_path(FERROW_SOCI_INCLUDE soci/odbc/soci-odbc.h)
find_library(FERROW_SOCI_CORE soci_core)
find_library(FERROW_SOCI_ODBC soci_odbc)
if(FERROW_SOCI_INCLUDE AND FERROW_SOCI_CORE AND FERROW_SOCI_ODBC)
  ferrow_cpp_client(drune_client_soci product_soci.cpp INCLUDES ${FERROW_SOCI_INCLUDE}
                    LIBS ${FERROW_SOCI_ODBC} ${FERROW_SOCI_CORE} ${FERROW_UNIXODBC_LIBRARY} ${CMAKE_DL_LIBS})
else()
  ferrow_missing_client(drune_client_soci "SOCI with its ODBC back end (libsoci-dev, libsoci-odbc4.0)")
endif()

# POCO's ODBC connector links the ODBC::ODBC target, which its package
# configuration leaves to the caller to define.
find_package(ODBC QUIET)
if(ODBC_FOUND)
  find_package(Poco QUIET COMPONENTS Foundation Data DataODBC)
endif()
if(ODBC_FOUND AND Poco_FOUND)
  ferrow_cpp_client(drune_client_poco product_poco.cpp LIBS Poco::DataODBC Poco::Data Poco::Foundation)
else()
  ferrow_missing_client(drune_client_poco "POCO Data with its ODBC connector (libpoco-dev)")
endif()
