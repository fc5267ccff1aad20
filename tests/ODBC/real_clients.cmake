# The test driver library under real clients of unixODBC: isql, iusql and
# pyodbc (Debian's python3-pyodbc). Those programs are not built with the
# sanitizers, which must come first in a process, so only the plain build
# runs them.
find_program(FERROW_ISQL isql)
if(FERROW_ISQL AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME odbc_real_clients
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/real_clients/real_clients.sh $<TARGET_FILE:ferrowodbctest>
                   ${PROJECT_SOURCE_DIR}/ErrorMessages/)
endif()
