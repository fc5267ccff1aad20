# The DSI exception family, its raisers and the executed-statement kinds.
ferrow_test(dsi_exceptions_tests
  ${CMAKE_CURRENT_LIST_DIR}/exceptions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/executed_sql_info_test.cpp
  LIBS DSI)

# The default bodies of the DSI interfaces and the process-wide driver.
ferrow_test(dsi_interfaces_tests
  ${CMAKE_CURRENT_LIST_DIR}/interfaces_connection_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interfaces_results_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_singleton_test.cpp
  LIBS DSI)

# Message texts from the XML error-message files, and the message files of the
# project itself.
ferrow_test(dsi_messages_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/messages_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages_substitution_test.cpp
  LIBS DSI)
ferrow_test(dsi_message_files_tests ${CMAKE_CURRENT_LIST_DIR}/message_files_test.cpp LIBS DSI)
target_compile_definitions(dsi_message_files_tests PRIVATE
  FERROW_ERROR_MESSAGES_DIR="${PROJECT_SOURCE_DIR}/ErrorMessages/")
# Every key the sources raise, through whichever constructor or helper, is in
# the list the test above resolves.
if(EXISTS /usr/bin/python3)
  add_test(NAME dsi_raised_keys_listed
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/raised_keys_scan.py ${PROJECT_SOURCE_DIR})
  # No message text and no raise shows a key, a source file, a function or a line.
  add_test(NAME dsi_messages_show_no_internals
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/message_internals_scan.py ${PROJECT_SOURCE_DIR})
endif()

# The message directory named in the configuration: the settings reader is
# process-wide, so these run in a process of their own (not discovered).
ferrow_test_program(dsi_messages_settings ${CMAKE_CURRENT_LIST_DIR}/messages_settings_test.cpp LIBS DSI)
ferrow_test_in_env(dsi_messages_settings dsi_messages_settings "MessageSettingsTest.*")
# The parser's reads, against a scripted file (the parser is internal).
ferrow_test(dsi_parser_context_tests ${CMAKE_CURRENT_LIST_DIR}/parser_context_test.cpp LIBS DSI)
target_include_directories(dsi_parser_context_tests PRIVATE ${PROJECT_SOURCE_DIR}/DSI/Messages)
