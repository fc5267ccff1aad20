# ferrow_layer_library(NAME SOURCES...): one library per layer, with its
# public headers under Include/ and the project's warnings. Static, but in the
# address-sanitizer build, where every test program would otherwise carry its
# own instrumented copy of the layers (over 150 MB each, some 12 GB a build):
# there the layer is shared, and NAME_static, an archive of the same objects,
# serves what must stay self-contained (the driver library).
#
# A static layer's functions are never interposed: whatever links the
# archive holds their only definitions, and the driver library binds its
# calls to its own (-Bsymbolic). -fno-semantic-interposition tells GCC so;
# with -fPIC it otherwise inlines no call to a global function, not even one
# of the same unit (on the fetch path, the entry frame's small members). The
# shared layers of the sanitizer build keep the default.
function(ferrow_layer_library name)
  if(FERROW_SANITIZE)
    add_library(${name} SHARED ${ARGN})
    # The driver tells a driver manager's frames by the name of their
    # library: a layer of its own (libODBC.so) must not look like one.
    if("${CMAKE_SHARED_LIBRARY_PREFIX}${name}${CMAKE_SHARED_LIBRARY_SUFFIX}" MATCHES "[Oo][Dd][Bb][Cc]\\.(so|dylib|a)")
      set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}_layer)
    endif()
    add_library(${name}_static STATIC $<TARGET_OBJECTS:${name}>)
    target_include_directories(${name}_static PUBLIC ${PROJECT_SOURCE_DIR}/Include)
  else()
    add_library(${name} STATIC ${ARGN})
    target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Include)
  target_link_libraries(${name} PRIVATE ferrow_warnings)
endfunction()

# ferrow_static_layers(OUT LIBS...): LIBS with each shared layer replaced by
# its archive followed by the archives and libraries it links, in link order.
# Unchanged where the layers are static already.
function(ferrow_static_layers out)
  set(result "")
  foreach(lib ${ARGN})
    if(TARGET ${lib}_static)
      get_target_property(links ${lib} LINK_LIBRARIES)
      if(NOT links)
        set(links "")
      endif()
      ferrow_static_layers(deps ${links})
      list(APPEND result ${lib}_static ${deps})
    else()
      list(APPEND result ${lib})
    endif()
  endforeach()
  # A static layer must follow every layer that uses it, so of a layer named
  # twice the last place is kept.
  list(REVERSE result)
  list(REMOVE_DUPLICATES result)
  list(REVERSE result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# ferrow_test_program(NAME SOURCES... [THREADS] [STATIC_LAYERS] [LIBS libs...]): a GoogleTest
# executable that is not discovered case by case; its cases are registered by
# the caller (usually with ferrow_test_in_env), since they only make sense in
# a given environment. THREADS marks a program that starts threads: its tests
# get the CTest label "threads", and the ThreadSanitizer build of
# scripts/test.sh builds (target ferrow_thread_tests) and runs those only.
# STATIC_LAYERS links the layers into the program itself in every build, for
# tests of where the code that runs was loaded from.
function(ferrow_test_program name)
  cmake_parse_arguments(T "THREADS;STATIC_LAYERS" "" "LIBS" ${ARGN})
  if(T_STATIC_LAYERS)
    ferrow_static_layers(T_LIBS ${T_LIBS})
  endif()
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main
                        GTest::gmock ferrow_warnings)
  if(T_THREADS)
    set_target_properties(${name} PROPERTIES FERROW_THREADS ON)
    set_property(GLOBAL APPEND PROPERTY FERROW_THREAD_TEST_PROGRAMS ${name})
  endif()
endfunction()

# The CTest labels of the tests of a program.
function(ferrow_test_labels out exe)
  set(labels "")
  if(TARGET ${exe})
    get_target_property(threads ${exe} FERROW_THREADS)
    if(threads)
      set(labels threads)
    endif()
  endif()
  set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# ferrow_test(NAME SOURCES... [THREADS] [EXTENSION_PROFILE] [LIBS libs...]):
# one GoogleTest executable, registered with CTest test by test. With
# EXTENSION_PROFILE the test servers it starts without a profile of their own
# serve the extension protocol (FERROW_TEST_SERVER_PROFILE), for suites whose
# cases are the driver's paths of that protocol.
function(ferrow_test name)
  cmake_parse_arguments(E "EXTENSION_PROFILE" "" "" ${ARGN})
  ferrow_test_program(${name} ${E_UNPARSED_ARGUMENTS})
  ferrow_test_labels(labels ${name})
  set(properties "")
  if(labels)
    list(APPEND properties LABELS "${labels}")
  endif()
  if(E_EXTENSION_PROFILE)
    list(APPEND properties ENVIRONMENT FERROW_TEST_SERVER_PROFILE=spark-extensions)
  endif()
  if(properties)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# ferrow_thread_test_target(): the target that builds every program marked
# THREADS; called once, after all test programs are declared.
function(ferrow_thread_test_target)
  get_property(programs GLOBAL PROPERTY FERROW_THREAD_TEST_PROGRAMS)
  add_custom_target(ferrow_thread_tests)
  if(programs)
    add_dependencies(ferrow_thread_tests ${programs})
  endif()
endfunction()

# ferrow_test_in_env(NAME EXE FILTER ENV...): runs the tests of EXE that match
# the gtest FILTER in a process of their own with the given environment.
# Tests of process-wide state read once at load (trace settings, cached
# locales) need this. A filter that selects nothing fails rather than passing
# silently. A trace file named in "HK7FZ" is opened (for appending) at load,
# before any test code runs: it is removed before the run and after it, so
# that every run starts from none and none is left behind.
function(ferrow_test_in_env name exe filter)
  set(trace_file "")
  foreach(assignment ${ARGN})
    if(assignment MATCHES "^HK7FZ=[^:]*:(.+)$")
      set(trace_file "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(trace_file STREQUAL "" OR trace_file MATCHES "^/dev/")
    add_test(NAME ${name} COMMAND ${exe} --gtest_filter=${filter})
  else()
    add_test(NAME ${name}
             COMMAND sh -c "rm -f -- \"$0\"; \"$1\" \"--gtest_filter=$2\"; status=$?; rm -f -- \"$0\"; exit $status"
                     ${trace_file} $<TARGET_FILE:${exe}> ${filter})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARGN}"
                       FAIL_REGULAR_EXPRESSION "Running 0 tests")
  ferrow_test_labels(labels ${exe})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# ferrow_driver_library(NAME SOURCES... EXPORTS archive [LIBS libs...]): a
# shared library that a driver manager loads. Only the ODBC functions of
# ODBC/CInterface/exports.list that the library defines leave it (hidden
# visibility and a version script generated from the list); symbols of the
# static layers it links stay inside (--exclude-libs), and its calls bind to
# its own definitions, never to the driver manager's functions of the same
# names (-Bsymbolic). The objects of the EXPORTS library (the ODBC layer,
# which defines the exported functions) go in whole and as objects, not
# through the archive, whose symbols would stay inside.
function(ferrow_driver_library name)
  cmake_parse_arguments(D "" "EXPORTS" "LIBS" ${ARGN})
  set(file_name "${CMAKE_SHARED_LIBRARY_PREFIX}${name}${CMAKE_SHARED_LIBRARY_SUFFIX}")
  # Driver managers take a library whose name looks like theirs for one.
  if(file_name MATCHES "odbc\\.(so|dylib|a)")
    message(FATAL_ERROR "driver library name ${file_name} looks like a driver manager's")
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.list exports REGEX "^SQL")
  # libltdl (unixODBC's loader) looks each function up first as
  # "<module>_LTX_<function>", the module being the file name up to its last
  # dot with every other character than a letter or digit made '_', and only
  # then by its plain name. The failed first lookup searches every library
  # ours depends on, for each function at each connect; an alias of that
  # name is found at once in our own table.
  string(REGEX REPLACE "\\.[^.]*$" "" module_name "${file_name}")
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" module_name "${module_name}")
  set(script "{\n  global:\n")
  set(aliases "")
  foreach(export ${exports})
    string(APPEND script "    ${export};\n    ${module_name}_LTX_${export};\n")
    list(APPEND aliases "-Wl,--defsym=${module_name}_LTX_${export}=${export}")
  endforeach()
  string(APPEND script "  local: *;\n};\n")
  set(script_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map)
  file(CONFIGURE OUTPUT ${script_file} CONTENT "${script}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.list)

  add_library(${name} SHARED ${D_UNPARSED_ARGUMENTS} $<TARGET_OBJECTS:${D_EXPORTS}>)
  get_target_property(exports_links ${D_EXPORTS} LINK_LIBRARIES)
  ferrow_static_layers(links ${exports_links} ${D_LIBS})
  target_link_libraries(${name} PRIVATE ${links} ferrow_warnings)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                        LINK_DEPENDS ${script_file})
  target_link_options(${name} PRIVATE -Wl,--version-script=${script_file} -Wl,--exclude-libs,ALL -Wl,-Bsymbolic
                      ${aliases})
endfunction()

# ferrow_fuzz_target(NAME SOURCES... [LIBS libs...] [CORPUS dir]): a fuzz
# entry point (LLVMFuzzerTestOneInput over tests/common/FuzzCorpus.h). By
# default an ordinary program CTest runs over its built-in corpus (under the
# sanitizers in their build); with FERROW_LIBFUZZER (clang) a libFuzzer
# target, to be run over its committed CORPUS directory.
function(ferrow_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "LIBS" ${ARGN})
  add_executable(${name} ${F_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${F_LIBS} ferrow_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  if(F_CORPUS)
    target_compile_definitions(${name} PRIVATE FERROW_FUZZ_CORPUS="${F_CORPUS}")
  endif()
  if(FERROW_LIBFUZZER)
    target_compile_definitions(${name} PRIVATE FERROW_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_test(NAME ${name}_corpus COMMAND ${name})
  endif()
endfunction()
