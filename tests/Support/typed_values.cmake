# SQL value holders, their factory, the converter factory and the
# type-conversion info.
ferrow_test(support_sql_data_test
  ${CMAKE_CURRENT_LIST_DIR}/sql_data_test.cpp
  LIBS Support)
ferrow_test(support_converter_factory_test
  ${CMAKE_CURRENT_LIST_DIR}/converter_factory_test.cpp
  LIBS Support)
