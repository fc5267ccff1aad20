# The platform object and driver-manager detection.

ferrow_test(support_platform_test THREADS ${CMAKE_CURRENT_LIST_DIR}/platform_test.cpp LIBS Support ${CMAKE_DL_LIBS})
# The OpenSSL wrapper the platform object holds loads a stand-in library.
target_compile_definitions(support_platform_test PRIVATE ${FERROW_FAKECRYPTO_DEFINITIONS})
add_dependencies(support_platform_test ${FERROW_FAKECRYPTO_TARGETS})

# Stand-in driver-manager libraries, one per set of marker symbols. The
# detection tests load them with local symbols and run underneath them.
set(FERROW_FAKEDM_DEFINITIONS)
function(ferrow_fake_dm variant output_name)
  set(target ferrow_fakedm_${variant})
  add_library(${target} MODULE ${CMAKE_CURRENT_LIST_DIR}/dm/fake_dm.cpp)
  target_compile_definitions(${target} PRIVATE ${ARGN})
  # Every entry point keeps its frame while it calls back.
  target_compile_options(${target} PRIVATE -fno-optimize-sibling-calls -fno-inline)
  target_link_libraries(${target} PRIVATE ferrow_warnings)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name} PREFIX "lib"
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fakedm)
  string(TOUPPER ${variant} upper)
  set(FERROW_FAKEDM_DEFINITIONS ${FERROW_FAKEDM_DEFINITIONS}
      FERROW_FAKEDM_${upper}="$<TARGET_FILE:${target}>" PARENT_SCOPE)
  set(FERROW_FAKEDM_TARGETS ${FERROW_FAKEDM_TARGETS} ${target} PARENT_SCOPE)
endfunction()

ferrow_fake_dm(iodbc ferrowfakedm_iodbc3 FAKE_DM_IODBC_VERSION="3.52.15-fake")
ferrow_fake_dm(iodbc_noversion ferrowfakedm_iodbc_noversion FAKE_DM_IODBC_NO_VERSION)
ferrow_fake_dm(unixodbc_old ferrowfakedm_unixodbc_old FAKE_DM_UNIXODBC)
ferrow_fake_dm(unixodbc_new ferrowfakedm_unixodbc_new FAKE_DM_UNIXODBC FAKE_DM_UNIXODBC_NEW)
ferrow_fake_dm(tavrodm ferrowfakedm_tavrodm FAKE_DM_TAVRODM)
ferrow_fake_dm(dddm ferrowfakedm_dddm FAKE_DM_DDDM_VERSION="07.16.0389")
ferrow_fake_dm(dddm_noversion ferrowfakedm_dddm_noversion FAKE_DM_DDDM_NO_VERSION)
ferrow_fake_dm(iodbc_symtab ferrowfakedm_iodbc_symtab FAKE_DM_IODBC_SYMTAB)
ferrow_fake_dm(all ferrowfakedm_all FAKE_DM_IODBC_VERSION="3.52.15-fake" FAKE_DM_UNIXODBC
               FAKE_DM_UNIXODBC_NEW FAKE_DM_TAVRODM FAKE_DM_DDDM_VERSION="x" FAKE_DM_IODBC_SYMTAB)
ferrow_fake_dm(later ferrowfakedm_later FAKE_DM_TAVRODM FAKE_DM_DDDM_VERSION="x" FAKE_DM_IODBC_SYMTAB)
ferrow_fake_dm(none ferrowfakedm_none)
# File names a driver manager's library could have.
ferrow_fake_dm(stack ferrowfakeodbc FAKE_DM_UNIXODBC FAKE_DM_UNIXODBC_NEW)
ferrow_fake_dm(plain ferrowplainodbc)

ferrow_test(support_dm_test ${CMAKE_CURRENT_LIST_DIR}/platform_dm_test.cpp LIBS Support ${CMAKE_DL_LIBS})
target_compile_definitions(support_dm_test PRIVATE ${FERROW_FAKEDM_DEFINITIONS})
add_dependencies(support_dm_test ${FERROW_FAKEDM_TARGETS})

# The main program exports a marker: its own executable, so that the other
# detection tests run without it.
ferrow_test(support_dm_main_test ${CMAKE_CURRENT_LIST_DIR}/platform_dm_main_test.cpp LIBS Support ${CMAKE_DL_LIBS})
target_compile_definitions(support_dm_main_test PRIVATE ${FERROW_FAKEDM_DEFINITIONS})
add_dependencies(support_dm_main_test ${FERROW_FAKEDM_TARGETS})
set_target_properties(support_dm_main_test PROPERTIES ENABLE_EXPORTS ON)

# Trace lines: the trace setting is read once at load, so these run in their
# own process with the trace sent to a file.
ferrow_test_program(support_platform_trace_test ${CMAKE_CURRENT_LIST_DIR}/platform_trace_test.cpp
                    LIBS Support ${CMAKE_DL_LIBS})
target_compile_definitions(support_platform_trace_test PRIVATE ${FERROW_FAKEDM_DEFINITIONS})
add_dependencies(support_platform_trace_test ${FERROW_FAKEDM_TARGETS})
ferrow_test_in_env(support_platform_trace support_platform_trace_test "PlatformTrace.*"
  "HK7FZ=4f:${CMAKE_CURRENT_BINARY_DIR}/platform_trace.log")

# Detection against the real driver managers: a minimal driver that reports
# what it detected, connected by programs that either link the driver manager
# or load it themselves with local symbols.
find_path(FERROW_ODBC_INCLUDE_DIR sql.h)
find_library(FERROW_UNIXODBC_LIBRARY NAMES libodbc.so.2 odbc)
find_library(FERROW_IODBC_LIBRARY NAMES libiodbc.so.2 iodbc)

if(FERROW_ODBC_INCLUDE_DIR AND (FERROW_UNIXODBC_LIBRARY OR FERROW_IODBC_LIBRARY))
  # Its file name must not look like a driver manager's.
  add_library(ferrowdmprobe MODULE ${CMAKE_CURRENT_LIST_DIR}/dm/probe_driver.cpp)
  target_include_directories(ferrowdmprobe PRIVATE ${FERROW_ODBC_INCLUDE_DIR})
  target_link_libraries(ferrowdmprobe PRIVATE Support ferrow_warnings)
  # Only the ODBC functions leave the library, and they bind to themselves.
  target_link_options(ferrowdmprobe PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic)
  set_target_properties(ferrowdmprobe PROPERTIES PREFIX "lib" CXX_VISIBILITY_PRESET hidden
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/dmprobe)

  # ferrow_dm_probe(NAME LIBRARY LINKED MARKER DM_NAME INSTLIB ENCODING [VERSION])
  function(ferrow_dm_probe name library linked marker dm_name instlib encoding)
    # One case per program, registered under the program's name.
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/dm/probe_program.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ferrow_warnings ${CMAKE_DL_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "Running 0 tests")
    target_include_directories(${name} PRIVATE ${FERROW_ODBC_INCLUDE_DIR})
    get_filename_component(library_name ${library} NAME)
    target_compile_definitions(${name} PRIVATE
      FERROW_DM_LIBRARY="${library_name}" FERROW_DM_LINKED=${linked} FERROW_DM_MARKER="${marker}"
      FERROW_DM_NAME="${dm_name}" FERROW_DM_INSTLIB="${instlib}" FERROW_DM_ENCODING=${encoding}
      FERROW_DMPROBE_DRIVER="$<TARGET_FILE:ferrowdmprobe>")
    if(ARGN)
      target_compile_definitions(${name} PRIVATE FERROW_DM_VERSION="${ARGN}")
    endif()
    if(linked)
      target_link_options(${name} PRIVATE -Wl,--no-as-needed)
    endif()
    add_dependencies(${name} ferrowdmprobe)
  endfunction()

  if(FERROW_UNIXODBC_LIBRARY)
    # UTF-16LE is encoding 1.
    ferrow_dm_probe(support_dm_unixodbc_linked libodbc.so.2 1 uodbc_get_stats unixODBC libodbcinst.so.2 1
                    "2.2.14 or 2.3.x branch")
    target_link_libraries(support_dm_unixodbc_linked PRIVATE ${FERROW_UNIXODBC_LIBRARY})
    ferrow_dm_probe(support_dm_unixodbc_dlopen libodbc.so.2 0 uodbc_get_stats unixODBC libodbcinst.so.2 1
                    "2.2.14 or 2.3.x branch")
  endif()
  if(FERROW_IODBC_LIBRARY)
    # UTF-32LE is encoding 3; iODBC's version is read from the library.
    ferrow_dm_probe(support_dm_iodbc_linked libiodbc.so.2 1 iodbc_version iODBC libiodbcinst.so.2 3)
    target_link_libraries(support_dm_iodbc_linked PRIVATE ${FERROW_IODBC_LIBRARY})
    ferrow_dm_probe(support_dm_iodbc_dlopen libiodbc.so.2 0 iodbc_version iODBC libiodbcinst.so.2 3)
  endif()
  # iODBC's iodbctest has the driver manager compiled in and exports none of
  # its symbols. Not built with the sanitizers, it cannot load an
  # instrumented probe: the plain build only.
  find_program(FERROW_IODBCTEST iodbctest)
  if(FERROW_IODBCTEST AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
    add_test(NAME support_dm_iodbctest
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/dm/probe_iodbctest.sh ${FERROW_IODBCTEST}
                     $<TARGET_FILE:ferrowdmprobe>)
  endif()
endif()
