# The product's driver objects: in one process, under threads, and in
# processes of their own for what is fixed once per process. The driver's
# name is the file of the image it was loaded from, so the programs that
# read it hold the layers themselves in every build.
# The driver layer's own link dependencies, named when its archive is linked.
find_package(Boost REQUIRED COMPONENTS regex)
set(FERROW_PRODUCT_TEST_DEFINITIONS FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")

ferrow_test(drune_product_driver_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_driver_test.cpp STATIC_LAYERS LIBS driver)
target_compile_definitions(drune_product_driver_tests PRIVATE ${FERROW_PRODUCT_TEST_DEFINITIONS})

ferrow_test(drune_product_driver_threads_tests THREADS ${CMAKE_CURRENT_SOURCE_DIR}/product_driver_threads_test.cpp
  LIBS driver)
target_compile_definitions(drune_product_driver_threads_tests PRIVATE ${FERROW_PRODUCT_TEST_DEFINITIONS})

ferrow_test_program(drune_product_process ${CMAKE_CURRENT_SOURCE_DIR}/product_process_test.cpp STATIC_LAYERS
  LIBS driver ferrow_driver_id_key OpenSSL::Crypto)
target_include_directories(drune_product_process PRIVATE ${PROJECT_SOURCE_DIR}/tests/DriverSupport)
target_compile_definitions(drune_product_process PRIVATE ${FERROW_PRODUCT_TEST_DEFINITIONS})
foreach(identity oci-name oci-no-blanks no-file)
  ferrow_test_in_env(drune_product_identity_${identity} drune_product_process "ProductIdentityTest.*"
    FERROW_TEST_DRUNE_IDENTITY=${identity})
endforeach()
ferrow_test_in_env(drune_product_connection_logs drune_product_process
  "ProductProcessTest.ConnectionLogsAreNumbered*")
foreach(precedence 1 0 true absent)
  set(value ${precedence})
  if(precedence STREQUAL "absent")
    set(value "")
  endif()
  ferrow_test_in_env(drune_product_precedence_${precedence} drune_product_process
    "ProductProcessTest.DriverConfigurationTakesPrecedence*" FERROW_TEST_PRECEDENCE=${value})
endforeach()
foreach(locale tr_TR az_AZ en_US)
  set(turkish 1)
  if(locale STREQUAL "en_US")
    set(turkish 0)
  endif()
  ferrow_test_in_env(drune_product_locale_${locale} drune_product_process
    "ProductProcessTest.ConnectionSettingsCompareByTheLocaleRule" LC_ALL=${locale}.UTF-8
    FERROW_TEST_EXPECT_TURKISH=${turkish})
endforeach()
