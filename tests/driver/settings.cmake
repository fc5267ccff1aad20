# Tests of the connection-key vocabulary, the settings record and the driver utilities.
set(FERROW_DRIVER_TEST_INCLUDES ${PROJECT_SOURCE_DIR}/tests/DriverSupport)

# The driver utilities and the vocabulary; stored passwords are encrypted
# with the build's key material for them (ferrow_driver_id_key).
ferrow_test(drune_utils_tests ${CMAKE_CURRENT_SOURCE_DIR}/utils_test.cpp
  LIBS driver ferrow_driver_id_key OpenSSL::Crypto)
target_include_directories(drune_utils_tests PRIVATE ${FERROW_DRIVER_TEST_INCLUDES})

# The connection settings record, and its fetch-capability flags under
# threads.
ferrow_test(drune_settings_tests ${CMAKE_CURRENT_SOURCE_DIR}/settings_test.cpp LIBS driver)
target_include_directories(drune_settings_tests PRIVATE ${FERROW_DRIVER_TEST_INCLUDES})
ferrow_test(drune_settings_threads_tests THREADS ${CMAKE_CURRENT_SOURCE_DIR}/settings_threads_test.cpp LIBS driver)
target_include_directories(drune_settings_threads_tests PRIVATE ${FERROW_DRIVER_TEST_INCLUDES})

# Which keys a connect's sources may give, asked before a key is read.
ferrow_test(drune_given_names_tests ${CMAKE_CURRENT_SOURCE_DIR}/given_names_test.cpp LIBS driver)

# Edition answers: the driver-ID file and the string column length default
# are read once per process, so each edition runs in a process of its own.
ferrow_test_program(drune_edition ${CMAKE_CURRENT_SOURCE_DIR}/edition_test.cpp
  LIBS driver ferrow_driver_id_key OpenSSL::Crypto)
target_include_directories(drune_edition PRIVATE ${FERROW_DRIVER_TEST_INCLUDES})
foreach(edition no-file oci-name oci-no-blanks auth-mech-13 auth-mech-14 auth-mech-minus-1 auth-mech-abc
                modes-with-blank modes-without-blank modes-unknown suppressed qlsd-suppressed)
  ferrow_test_in_env(drune_edition_${edition} drune_edition "DruneEditionTest.*"
    FERROW_TEST_DRUNE_EDITION=${edition})
endforeach()
