# Bulk SQL-to-C conversion: the converter template, the factory with its
# builder table and builders, and the cross-check of bulk converters against
# the per-value converters of the same cells.
ferrow_test(dsi_bulk_conversion_tests
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_converter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_factory_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_cross_check_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_interval_guid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_interval_guid_exact_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_approx_datetime_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_approx_datetime_exact_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_wide_integer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_character_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_small_integer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulk/bulk_exact_binary_bit_test.cpp
  LIBS DSI)
target_include_directories(dsi_bulk_conversion_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/Support ${PROJECT_SOURCE_DIR}/tests/common)
