# The encoding converters: wide-string converter and its pools, stream
# converters, ODBC string converter and right trimmers.
ferrow_test(support_converters_test THREADS
  ${CMAKE_CURRENT_LIST_DIR}/converters_wide_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/converters_stream_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/converters_forms_test.cpp
  LIBS Support)
ferrow_test(support_odbc_string_test THREADS ${CMAKE_CURRENT_LIST_DIR}/odbc_string_test.cpp LIBS Support)
