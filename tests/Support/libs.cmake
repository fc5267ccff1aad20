# Shared libraries loaded at run time, compiled regular expressions and the
# interval-literal parser.

# The test library, built in two versions that a predicate tells apart.
foreach(version 1 2)
  add_library(ferrow_testlib_v${version} MODULE ${CMAKE_CURRENT_LIST_DIR}/testlib/testlib.cpp)
  target_compile_definitions(ferrow_testlib_v${version} PRIVATE FERROW_TESTLIB_VERSION=${version})
  target_link_libraries(ferrow_testlib_v${version} PRIVATE ferrow_warnings)
endforeach()

ferrow_test(support_shared_library_test ${CMAKE_CURRENT_LIST_DIR}/shared_library_test.cpp LIBS Support)
add_dependencies(support_shared_library_test ferrow_testlib_v1 ferrow_testlib_v2)
target_compile_definitions(support_shared_library_test PRIVATE
  FERROW_TESTLIB_V1="$<TARGET_FILE:ferrow_testlib_v1>"
  FERROW_TESTLIB_V2="$<TARGET_FILE:ferrow_testlib_v2>")
# The symbol probe of the running program finds symbols of the executable only
# when they are exported.
set_target_properties(support_shared_library_test PROPERTIES ENABLE_EXPORTS ON)

ferrow_test(support_regex_test THREADS ${CMAKE_CURRENT_LIST_DIR}/regex_test.cpp LIBS Support)
ferrow_test(support_interval_parser_test THREADS ${CMAKE_CURRENT_LIST_DIR}/interval_parser_test.cpp LIBS Support)
