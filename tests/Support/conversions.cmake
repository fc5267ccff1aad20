# The value conversions: the routines' shared framework, the data table of
# SQL-to-C and C-to-SQL cells and their dispatch, character copies and
# transcoding, the bulk conversion listener.
ferrow_test(support_conversion_framework_test
  ${CMAKE_CURRENT_LIST_DIR}/conversion_framework_test.cpp
  LIBS Support)
ferrow_test(support_character_conversion_test
  ${CMAKE_CURRENT_LIST_DIR}/character_conversion_test.cpp
  LIBS Support ICU::uc)
ferrow_test(support_sql_to_c_dispatch_test
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_c_dispatch_test.cpp
  LIBS Support)
ferrow_test(support_sql_to_c_converter_test
  ${CMAKE_CURRENT_LIST_DIR}/sql_to_c_converter_test.cpp
  LIBS Support)
ferrow_test(support_c_to_sql_dispatch_test
  ${CMAKE_CURRENT_LIST_DIR}/c_to_sql_dispatch_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/AllocationCounting.cpp
  LIBS Support)
ferrow_test(support_c_to_sql_matrix_test
  ${CMAKE_CURRENT_LIST_DIR}/c_to_sql_matrix_test.cpp
  LIBS Support)
ferrow_test(support_bulk_listener_test
  ${CMAKE_CURRENT_LIST_DIR}/bulk_listener_test.cpp
  LIBS Support)
ferrow_test(support_number_datetime_parameters_test
  ${CMAKE_CURRENT_LIST_DIR}/number_datetime_parameters_test.cpp
  LIBS Support)
ferrow_test(support_conversion_legality_test
  ${CMAKE_CURRENT_LIST_DIR}/conversion_legality_test.cpp
  LIBS Support)
