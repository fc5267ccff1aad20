# Date, time and size utilities.
ferrow_test(ds_utilities_tests ${CMAKE_CURRENT_LIST_DIR}/conversion_utils_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/string_utils_test.cpp LIBS DriverSupport)
