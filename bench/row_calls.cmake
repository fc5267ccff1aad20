# SQLFetch and two SQLGetData a row over the test driver library's sample
# table, loaded straight as a driver manager loads it; under callgrind
# (bench/row_calls_callgrind.sh) the instructions of one call (target:
# within 15 of the entry layer before it counted calls in flight).
if(TARGET ferrowodbctest)
  add_executable(bench_row_calls ${CMAKE_CURRENT_LIST_DIR}/bench_row_calls.cpp)
  target_link_libraries(bench_row_calls PRIVATE benchmark::benchmark ${CMAKE_DL_LIBS} ferrow_warnings)
  target_include_directories(bench_row_calls PRIVATE ${FERROW_ODBC_INCLUDE_DIR})
  target_compile_definitions(bench_row_calls PRIVATE FERROW_TEST_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbctest>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
  add_dependencies(bench_row_calls ferrowodbctest)
endif()
