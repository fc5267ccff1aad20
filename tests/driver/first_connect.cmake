# A newcomer's first connects through pyodbc and isql, with no driver
# configuration: Host and Port alone against the test server's defaults, an
# error table whose messages name each cause, and every text read from the
# built tree and from an installed driver (the plain build: pyodbc and isql
# are not built with the sanitizers).
if(FERROW_UNIXODBC_LIBRARY AND EXISTS /usr/bin/python3 AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_first_connect
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/first_connect/first_connect.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64>)
  set_tests_properties(drune_first_connect PROPERTIES TIMEOUT 300)
  # The messages put together at run time, each provoked, named by its cause
  # and free of the internals the message files' scan forbids.
  add_test(NAME drune_runtime_messages
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/first_connect/runtime_messages.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${PROJECT_SOURCE_DIR})
  set_tests_properties(drune_runtime_messages PROPERTIES TIMEOUT 300)
  find_program(FERROW_FIRST_CONNECT_ISQL isql)
  find_program(FERROW_FIRST_CONNECT_ODBCINST odbcinst)
  if(FERROW_FIRST_CONNECT_ISQL AND FERROW_FIRST_CONNECT_ODBCINST)
    add_test(NAME drune_messages_everywhere
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/first_connect/messages_everywhere.sh
                     $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64> ${CMAKE_BINARY_DIR})
    set_tests_properties(drune_messages_everywhere PROPERTIES TIMEOUT 300)
    # ZooKeeper discovery with the administrators' guide's DSN, through the installed driver
    # and a real ZooKeeper.
    if(EXISTS /usr/share/zookeeper/bin/zkServer.sh)
      add_test(NAME drune_zookeeper_dsn
               COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/first_connect/zookeeper_dsn.py
                       $<TARGET_FILE:ferrow-hs2-server> ${CMAKE_BINARY_DIR})
      set_tests_properties(drune_zookeeper_dsn PROPERTIES TIMEOUT 300)
    endif()
  endif()
endif()
# The key reference: every key the driver reads is in the table it is written
# from, and the committed docs/connection-keys.md is what the build writes.
if(FERROW_UNIXODBC_LIBRARY AND EXISTS /usr/bin/python3 AND NOT FERROW_SANITIZE AND NOT FERROW_TSAN)
  add_test(NAME drune_key_reference_complete
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/first_connect/key_reference.py
                   $<TARGET_FILE:ferrow-hs2-server> $<TARGET_FILE:ferrowodbc64>
                   ${PROJECT_SOURCE_DIR}/Include/driver/Core/DruneConnectionKeys.def)
  set_tests_properties(drune_key_reference_complete PROPERTIES TIMEOUT 300)
endif()
find_program(FERROW_DIFF diff)
if(FERROW_DIFF)
  add_test(NAME drune_key_reference_current
           COMMAND ${FERROW_DIFF} -u ${PROJECT_SOURCE_DIR}/docs/connection-keys.md ${CMAKE_BINARY_DIR}/docs/connection-keys.md)
endif()
# The README and docs/ name only files, scripts, build targets and keys that
# exist.
add_test(NAME drune_documents_true
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/documents_check.py ${PROJECT_SOURCE_DIR})
