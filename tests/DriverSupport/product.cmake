# Product identity and the driver-ID file. Files made by the tests are
# encrypted with the build's salt and passphrase (ferrow_driver_id_key).
ferrow_test(ds_driver_id_tests ${CMAKE_CURRENT_LIST_DIR}/driver_id_test.cpp
  LIBS DriverSupport ferrow_driver_id_key OpenSSL::Crypto)

# The driver-ID file, the registration and the driver-wide settings are read
# once per process: each suite in a process of its own.
ferrow_test_program(ds_product_tests ${CMAKE_CURRENT_LIST_DIR}/product_helper_test.cpp
  LIBS DriverSupport ferrow_driver_id_key OpenSSL::Crypto)
ferrow_test_in_env(ds_product_names ds_product_tests "ProductNamesTest.RegisteredNames*")
ferrow_test_in_env(ds_product_logging ds_product_tests "ProductNamesTest.ProductInformation*")
ferrow_test_in_env(ds_product_driver_id ds_product_tests "ProductDriverIDTest.*")
ferrow_test_in_env(ds_product_configuration ds_product_tests "ProductConfigurationTest.*")

# The layers linked into the program, so that the driver's directory is the
# program's (the test copies it elsewhere).
ferrow_test_program(ds_beside_driver ${CMAKE_CURRENT_LIST_DIR}/beside_driver_test.cpp STATIC_LAYERS
  LIBS DriverSupport ferrow_driver_id_key OpenSSL::Crypto)
ferrow_test_in_env(ds_beside_driver_files ds_beside_driver "BesideTheDriverTest.*")
