# Byte converters and decimal conversions of the tools layer.
ferrow_test(tools_siconv_test ${CMAKE_CURRENT_LIST_DIR}/siconv_test.cpp ${CMAKE_CURRENT_LIST_DIR}/siconv_differential_test.cpp
  LIBS Tools ICU::uc)
ferrow_test(tools_atod_test ${CMAKE_CURRENT_LIST_DIR}/atod_test.cpp LIBS Tools)
# Sets LC_NUMERIC (and possibly LOCPATH) in its process; restored per test.
ferrow_test(tools_atod_locale_test ${CMAKE_CURRENT_LIST_DIR}/atod_locale_test.cpp LIBS Tools)
