# The product library through the real unixODBC driver manager, beside the
# test driver library, and again with the driver configuration's test switch
# on; statement text refused whole at the entries; a statement with markers
# never sent as written after a refusal; text parameters bound
# empty, with NULs or with their terminator counted; names and boolean filters
# as the server sees them; and the check that it
# exports exactly the ODBC functions; the OAuth 2.0 flows it offers and
# those it refuses.
if(FERROW_UNIXODBC_LIBRARY)
  foreach(program product_unixodbc product_unixodbc_keys product_statement_text product_bound_text product_server_refusals
                  product_names_and_filters product_oauth_flows product_spark_types)
    ferrow_unixodbc_test(drune_${program}_tests ${CMAKE_CURRENT_SOURCE_DIR}/${program}_test.cpp)
    target_include_directories(drune_${program}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
    target_compile_definitions(drune_${program}_tests PRIVATE
      FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>"
      FERROW_EXPORTS_LIST="${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.list")
    add_dependencies(drune_${program}_tests ferrowodbc64)
    # The test server, in this process, for a connect that opens a session.
    target_link_libraries(drune_${program}_tests PRIVATE ferrow_testserver)
  endforeach()
endif()
add_test(NAME drune_product_library_exports
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/ODBC/check_exports.sh $<TARGET_FILE:ferrowodbc64>
                 ${PROJECT_SOURCE_DIR}/ODBC/CInterface/exports.list)
add_test(NAME drune_product_library_scope
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_library_scope.sh $<TARGET_FILE:ferrowodbc64>)
# scripts/demo.sh, the README's first command, over this build. isql and
# pyodbc are not built with the sanitizers, so only the plain build runs it.
find_program(FERROW_DEMO_ISQL isql)
if(FERROW_DEMO_ISQL AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_demo_script
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/demo_check.sh ${PROJECT_SOURCE_DIR}/scripts/demo.sh ${CMAKE_BINARY_DIR})
endif()
# The same script as a newcomer runs it: as root in a fresh minimal Debian 12
# chroot, from a clean clone of this tree's committed HEAD. The plain build
# only (once per CI run); it skips (77) unless run as root with debootstrap.
# Label "demo_chroot" runs it alone: ctest -L demo_chroot.
if(NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_demo_chroot COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/demo_chroot.sh ${PROJECT_SOURCE_DIR})
  # It compiles with every core: CTest keeps half of them for it.
  cmake_host_system_information(RESULT FERROW_DEMO_CORES QUERY NUMBER_OF_LOGICAL_CORES)
  math(EXPR FERROW_DEMO_CORES "(${FERROW_DEMO_CORES} + 1) / 2")
  set_tests_properties(drune_demo_chroot PROPERTIES LABELS demo_chroot SKIP_RETURN_CODE 77 TIMEOUT 2700
                       PROCESSORS ${FERROW_DEMO_CORES})
endif()
# The product end to end over the transports, through unixODBC.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_product_end_to_end_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_end_to_end_test.cpp)
  target_include_directories(drune_product_end_to_end_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC
    ${PROJECT_SOURCE_DIR}/tests/ThriftExtension)
  target_compile_definitions(drune_product_end_to_end_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
  add_dependencies(drune_product_end_to_end_tests ferrowodbc64)
  target_link_libraries(drune_product_end_to_end_tests PRIVATE ferrow_testserver)
endif()
# Faults in the server's replies while a long result is fetched and in the
# status polls of a statement; session cookies of pooled HTTP connections,
# statements on several threads; SQLCancel from another thread, abandoned
# operations and long statements; statements released while their connection
# is closed on another thread: through unixODBC against the test server
# in this process.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_product_fetch_faults_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_fetch_faults_test.cpp)
  ferrow_unixodbc_test(drune_product_http_cookies_threads_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/product_http_cookies_threads_test.cpp THREADS)
  # The request headers the real servers refuse (431) and their cookie
  # sign-in refused after a restart, over HTTP.
  ferrow_unixodbc_test(drune_product_http_sign_in_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_http_sign_in_test.cpp)
  ferrow_unixodbc_test(drune_product_cancel_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_cancel_test.cpp THREADS)
  # The network between: a TCP proxy that cuts idle connections, resets,
  # drops silently and caps connections per client.
  ferrow_unixodbc_test(drune_product_network_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_network_test.cpp THREADS)
  # A statement released on one thread while another disconnects and frees
  # its connection, under each of unixODBC's thread protections.
  ferrow_unixodbc_test(drune_product_teardown_threads_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/product_teardown_threads_test.cpp THREADS)
  # Calls of several threads on the same handles: a pool handing its
  # connections from thread to thread, releases refused beside a connect,
  # diagnostics read while their statement goes, an environment kept while
  # a connection of it is allocated, an attribute set beside an execution.
  ferrow_unixodbc_test(drune_product_handle_calls_threads_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/product_handle_calls_threads_test.cpp THREADS)
  foreach(program drune_product_cancel_tests drune_product_network_tests)
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests/ThriftExtension
      ${PROJECT_SOURCE_DIR}/tests/common)
    target_link_libraries(${program} PRIVATE ferrow_tcp_proxy)
  endforeach()
  # The cancel storm: statements on several threads of two connections, each
  # result checked row by row, while other threads cancel at random. Five
  # CTest tests of ten seconds or so, each in a process of its own (unixODBC
  # keeps the first odbcinst.ini it read for the process), labelled
  # "cancel_storm" besides "threads" (ctest -L cancel_storm runs them alone).
  ferrow_test_program(drune_product_cancel_storm_threads_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/product_cancel_storm_threads_test.cpp THREADS LIBS ${FERROW_UNIXODBC_LIBRARY})
  ferrow_driver_manager_program(drune_product_cancel_storm_threads_tests)
  foreach(storm ProductCancelStormPairTest.*
                Storms/ProductCancelStormTest.*/Binary_UnixODBC Storms/ProductCancelStormTest.*/Sasl_UnixODBC
                Storms/ProductCancelStormTest.*/Binary_Direct Storms/ProductCancelStormTest.*/Sasl_Direct)
    string(REGEX REPLACE "[^A-Za-z]+" "_" name "${storm}")
    string(REGEX REPLACE "_$" "" name "${name}")
    add_test(NAME drune_cancel_storm_${name}
             COMMAND drune_product_cancel_storm_threads_tests --gtest_filter=${storm})
    # unixODBC's own crash, or a heap it corrupted failing the allocator's
    # checks (see the test), exits 77 from the crash handler;
    # AddressSanitizer reports a fault and then aborts, so that the handler sees it.
    set_tests_properties(drune_cancel_storm_${name} PROPERTIES LABELS "threads;cancel_storm" TIMEOUT 180
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1" SKIP_RETURN_CODE 77
                         FAIL_REGULAR_EXPRESSION "Running 0 tests")
  endforeach()
  # Cells written straight into the application's buffers beside the
  # converting path, columnar and Arrow.
  ferrow_unixodbc_test(drune_product_direct_cells_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_direct_cells_test.cpp)
  foreach(program drune_product_fetch_faults_tests drune_product_http_cookies_threads_tests
          drune_product_http_sign_in_tests drune_product_cancel_tests drune_product_network_tests
          drune_product_direct_cells_tests drune_product_teardown_threads_tests
          drune_product_cancel_storm_threads_tests drune_product_handle_calls_threads_tests)
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
    target_compile_definitions(${program} PRIVATE FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
    add_dependencies(${program} ferrowodbc64)
    target_link_libraries(${program} PRIVATE ferrow_testserver)
  endforeach()
endif()
# One wide connect of the product under iODBC, loaded by the test itself.
find_library(FERROW_PRODUCT_IODBC_LIBRARY NAMES libiodbc.so.2 iodbc)
if(FERROW_PRODUCT_IODBC_LIBRARY)
  ferrow_test(drune_product_iodbc_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_iodbc_test.cpp
    LIBS ${CMAKE_DL_LIBS} ferrow_testserver)
  ferrow_driver_manager_program(drune_product_iodbc_tests)
  target_include_directories(drune_product_iodbc_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
  target_compile_definitions(drune_product_iodbc_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
  add_dependencies(drune_product_iodbc_tests ferrowodbc64)
endif()
# iODBC's iodbctest, with the driver manager compiled in, connects to
# ferrow-hs2-server run as a child and reads a row (the plain build only).
find_program(FERROW_PRODUCT_IODBCTEST iodbctest)
if(FERROW_PRODUCT_IODBCTEST AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_product_iodbctest
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/product_iodbctest/product_iodbctest.sh
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/
                   ${FERROW_PRODUCT_IODBCTEST})
  set_tests_properties(drune_product_iodbctest PROPERTIES TIMEOUT 120)
endif()
# isql (not built with the sanitizers, so the plain build only) connects to
# ferrow-hs2-server run as a child.
find_program(FERROW_ISQL isql)
if(FERROW_ISQL AND FERROW_UNIXODBC_LIBRARY AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  ferrow_client_suite(drune_product_isql
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/product_isql/product_isql.sh $<TARGET_FILE:ferrow-hs2-server>
            $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/
    TIMEOUT 120)
endif()
# pyodbc over each transport, on both roads, against ferrow-hs2-server run
# as children (pyodbc is not built with the sanitizers: the plain build only).
if(FERROW_UNIXODBC_LIBRARY AND EXISTS /usr/bin/python3 AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  ferrow_client_suite(drune_product_pyodbc
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/product_pyodbc.py
            $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/
    TIMEOUT 300)
  # The engine's reason first when the server refuses the text as written
  # too, through a client that shows the first record alone.
  add_test(NAME drune_product_refusal_order_pyodbc
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/refusal_order_pyodbc.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_product_refusal_order_pyodbc PROPERTIES TIMEOUT 120)
  # Markers inside NULLIF and COALESCE typed by the other operands: as
  # SQLDescribeParam gives them, and bound by value and by that description.
  add_test(NAME drune_product_marker_types_pyodbc
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/marker_types_pyodbc.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_product_marker_types_pyodbc PROPERTIES TIMEOUT 120)
  # Markers typed by where they stand (a comparison, a CASE's place, a text
  # function, "||"), described alike before and after execution on both
  # roads, bound as described and by value.
  add_test(NAME drune_product_marker_places_pyodbc
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/marker_places_pyodbc.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_product_marker_places_pyodbc PROPERTIES TIMEOUT 180)
  # Each CAST target and IFNULL described alike after SQLPrepare and after
  # SQLExecute, as the server types them, on both roads.
  add_test(NAME drune_product_described_types_pyodbc
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/described_types_pyodbc.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_product_described_types_pyodbc PROPERTIES TIMEOUT 120)
  # DECIMAL text with its 0 before the point and its type's scale, the
  # SQLSTATEs of unknown identifiers and the application's rand() left
  # alone, through pyodbc and by ctypes on both roads.
  add_test(NAME drune_product_text_forms_pyodbc
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/text_forms_pyodbc.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_product_text_forms_pyodbc PROPERTIES TIMEOUT 120)
  # Messages that name their cause, provoked against faulting servers and
  # read whole as the application shows them.
  add_test(NAME drune_product_messages_pyodbc
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/messages_pyodbc.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_product_messages_pyodbc PROPERTIES TIMEOUT 180)
  # Long texts sent at execution in pieces (SQLPutData), written out for the
  # server whole and read back.
  add_test(NAME drune_product_put_data_pyodbc
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/put_data_pyodbc.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_product_put_data_pyodbc PROPERTIES TIMEOUT 300)
  # REAL and DOUBLE parameters, row by row and as an array, read back bit
  # for bit, and TRUNCATE of exact decimals.
  add_test(NAME drune_acceptance_float_values
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/acceptance/float_values_pyodbc.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_acceptance_float_values PROPERTIES TIMEOUT 300)
  # Parameter values as applications bind them (times, UUIDs, SQL_FLOAT,
  # REAL infinities, doubles as text), and long texts through markers bound
  # with their described size and read back by SQLGetData in pieces.
  add_test(NAME drune_acceptance_parameter_values
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/acceptance/parameter_values_pyodbc.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_acceptance_parameter_values PROPERTIES TIMEOUT 300)
  # Where the test server answers as Spark, not as the SQLite inside it:
  # one script per family of behaviours, each its own test.
  file(GLOB FERROW_SPARK_SEMANTICS_SCRIPTS CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/spark_semantics/spark_semantics*_pyodbc.py)
  foreach(script ${FERROW_SPARK_SEMANTICS_SCRIPTS})
    get_filename_component(stem ${script} NAME_WE)
    add_test(NAME drune_${stem}
             COMMAND /usr/bin/python3 ${script}
                     $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
    set_tests_properties(drune_${stem} PROPERTIES TIMEOUT 120)
  endforeach()
endif()
# What the product runs inside the driver (the system environment table,
# #temporary tables, SQLCancel) through pyodbc against the test server and
# the WebHDFS emulator run as children; again over 200,000 rows in 1 MB.
if(FERROW_UNIXODBC_LIBRARY AND EXISTS /usr/bin/python3 AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  foreach(size small large)
    add_test(NAME drune_acceptance_system_environment_${size}
             COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/acceptance/system_environment_pyodbc.py
                     $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/
                     ${CMAKE_CURRENT_SOURCE_DIR}/webhdfs_server.py ${size})
    set_tests_properties(drune_acceptance_system_environment_${size} PROPERTIES TIMEOUT 600)
  endforeach()
endif()
# The engine's grouping, DISTINCT, sorts, TOP and joins over CHAR(12) and
# VARCHAR(12) values of more bytes than characters, against the server's
# answers: a few rows in memory, and 100,000 rows spilled at 1 MB.
if(FERROW_UNIXODBC_LIBRARY AND EXISTS /usr/bin/python3 AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  foreach(size small large)
    add_test(NAME drune_product_engine_text_cells_${size}
             COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/engine_text_cells_pyodbc.py
                     $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/
                     ${size})
    set_tests_properties(drune_product_engine_text_cells_${size} PROPERTIES TIMEOUT 300)
  endforeach()
endif()
# A thousand loads and unloads of the product through unixODBC, each reading
# a data source through the installer library, under LeakSanitizer preloaded
# into this plain program: nothing a cycle allocates, in the driver or in the
# libraries it opens, may stay behind. The plain build only (the sanitizer
# builds find leaks themselves).
find_library(FERROW_LSAN_RUNTIME NAMES liblsan.so.0)
if(FERROW_UNIXODBC_LIBRARY AND FERROW_LSAN_RUNTIME AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_executable(drune_product_load_cycles ${CMAKE_CURRENT_SOURCE_DIR}/product_load_cycles.cpp)
  target_include_directories(drune_product_load_cycles PRIVATE ${FERROW_ODBC_INCLUDE_DIR})
  target_link_libraries(drune_product_load_cycles PRIVATE ${FERROW_UNIXODBC_LIBRARY})
  add_dependencies(drune_product_load_cycles ferrowodbc64)
  add_test(NAME drune_product_load_cycles
           COMMAND drune_product_load_cycles $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/ 1000)
  set_tests_properties(drune_product_load_cycles PROPERTIES ENVIRONMENT "LD_PRELOAD=${FERROW_LSAN_RUNTIME}" TIMEOUT 300)
endif()
# The fault-emulation keys through unixODBC against the test server in this
# process, with the driver's test switch on, and in a program of its own off.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_product_fault_emulation_tests ${CMAKE_CURRENT_SOURCE_DIR}/product_fault_emulation_test.cpp
    THREADS)
  ferrow_unixodbc_test(drune_product_fault_emulation_off_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/product_fault_emulation_test.cpp)
  target_compile_definitions(drune_product_fault_emulation_off_tests PRIVATE FERROW_FAULT_EMULATION_SWITCH_OFF)
  foreach(program drune_product_fault_emulation_tests drune_product_fault_emulation_off_tests)
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC
      ${PROJECT_SOURCE_DIR}/tests/ThriftExtension)
    target_compile_definitions(${program} PRIVATE FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
    add_dependencies(${program} ferrowodbc64)
    target_link_libraries(${program} PRIVATE ferrow_testserver)
  endforeach()
endif()
# The fault-emulation keys through pyodbc against ferrow-hs2-server run as
# children, with the driver's test switch on and off.
if(FERROW_UNIXODBC_LIBRARY AND EXISTS /usr/bin/python3 AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  foreach(switch on off)
    add_test(NAME drune_product_fault_emulation_pyodbc_${switch}
             COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/product_pyodbc/fault_emulation_pyodbc.py
                     $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/
                     ${switch})
    set_tests_properties(drune_product_fault_emulation_pyodbc_${switch} PROPERTIES TIMEOUT 120)
  endforeach()
endif()
# A HiveServer1 server (ferrow-hs2-server --hive-server-1, a child) through
# isql and pyodbc with SparkServerType=1.
if(FERROW_ISQL AND FERROW_UNIXODBC_LIBRARY AND EXISTS /usr/bin/python3 AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_hs1_end_to_end
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/hs1_end_to_end/hs1_end_to_end.sh $<TARGET_FILE:ferrow-hs2-server>
                   $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR}/ErrorMessages/)
  set_tests_properties(drune_hs1_end_to_end PROPERTIES TIMEOUT 120)
endif()
# The configuration file named by its variable under a name of its own, and
# no secret in any file the driver writes at the trace level: a process of its
# own, since the driver-wide settings and the trace are read once.
if(FERROW_UNIXODBC_LIBRARY)
  ferrow_unixodbc_test(drune_product_secrets_configuration_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/product_secrets_configuration_test.cpp)
  target_include_directories(drune_product_secrets_configuration_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/ODBC)
  target_compile_definitions(drune_product_secrets_configuration_tests PRIVATE
    FERROW_PRODUCT_DRIVER_LIBRARY="$<TARGET_FILE:ferrowodbc64>")
  add_dependencies(drune_product_secrets_configuration_tests ferrowodbc64)
  target_link_libraries(drune_product_secrets_configuration_tests PRIVATE ferrow_testserver)
endif()
