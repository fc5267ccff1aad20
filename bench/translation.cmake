# A BI query of 30 items, 5 tables and 40 predicates through unixODBC and the
# product library against the loopback test server, translated beside its
# native equivalent (target: within 1.3x); and the data engine's Prepare of
# it in this process (target: under 1 ms).
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_bench(bench_translation ${CMAKE_CURRENT_LIST_DIR}/bench_translation.cpp
    LIBS driver ferrow_testserver thrift-generated ${FERROW_UNIXODBC_LIBRARY} GTest::gtest)
  target_include_directories(bench_translation PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
    ${PROJECT_SOURCE_DIR}/tests/driver ${PROJECT_SOURCE_DIR}/tests/DSI)
  target_compile_definitions(bench_translation PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
    FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
  add_dependencies(bench_translation ferrowodbc64)
endif()
