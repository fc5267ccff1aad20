# Floats and doubles: text in buffers of limited size (also under a
# comma-decimal locale, in a program of its own), and the conversions of
# REAL, FLOAT and DOUBLE results and of C float and double parameters.
ferrow_test(support_approx_num_text_test
  ${CMAKE_CURRENT_LIST_DIR}/approx_num_text_test.cpp
  LIBS Support)
ferrow_test(support_approx_num_locale_test
  ${CMAKE_CURRENT_LIST_DIR}/approx_num_locale_test.cpp
  LIBS Support)
ferrow_test(support_approx_num_sql_to_c_test
  ${CMAKE_CURRENT_LIST_DIR}/approx_num_sql_to_c_test.cpp
  LIBS Support)
ferrow_test(support_approx_num_c_to_sql_test
  ${CMAKE_CURRENT_LIST_DIR}/approx_num_c_to_sql_test.cpp
  LIBS Support)
