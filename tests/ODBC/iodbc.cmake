# The programs that drive the test driver library through iODBC (4-byte wide
# text), which they load themselves (iodbc_api.h): its headers and symbols
# would clash with unixODBC's. iODBC keeps no cache of its own that it never
# frees, so the leak checker watches the driver's memory on these roads.
find_library(FERROW_IODBC_LIBRARY NAMES libiodbc.so.2 iodbc)
if(FERROW_IODBC_LIBRARY)
  foreach(program calls direct round_trip)
    ferrow_test(odbc_iodbc_${program}_tests ${CMAKE_CURRENT_LIST_DIR}/iodbc_${program}_test.cpp LIBS ${CMAKE_DL_LIBS})
    ferrow_driver_manager_program(odbc_iodbc_${program}_tests)
  endforeach()
endif()
