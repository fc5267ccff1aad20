# The typed data model's type enumeration, SQL and C type metadata, their
# factories and utilities, the C buffer pool and conversion results.
ferrow_test(typed_metadata_test
  ${CMAKE_CURRENT_LIST_DIR}/tdw_type_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_type_utilities_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_type_metadata_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_c_type_metadata_test.cpp
  LIBS Support)
ferrow_test(conversion_result_test ${CMAKE_CURRENT_LIST_DIR}/conversion_result_test.cpp LIBS Support)
# The pool is shared between threads: marked THREADS, it also runs under
# ThreadSanitizer.
ferrow_test(sql_c_data_pool_test THREADS ${CMAKE_CURRENT_LIST_DIR}/sql_c_data_pool_test.cpp LIBS Support)
ferrow_test(sql_data_string_test ${CMAKE_CURRENT_LIST_DIR}/wstring_sqldata_test.cpp LIBS Support)
ferrow_test(type_converter_sqldata_test ${CMAKE_CURRENT_LIST_DIR}/type_converter_sqldata_test.cpp LIBS Support)
ferrow_test(utility_factory_test ${CMAKE_CURRENT_LIST_DIR}/utility_factory_test.cpp LIBS Support)
