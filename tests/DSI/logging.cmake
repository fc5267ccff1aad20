# Logging: level names, the line format, the rotating file logger and the
# single-file log. The tests include the internal line-format helpers.
ferrow_test(dsi_logging_tests THREADS
  ${CMAKE_CURRENT_LIST_DIR}/log_levels_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_logger_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsi_log_test.cpp
  LIBS DSI)
target_include_directories(dsi_logging_tests PRIVATE ${PROJECT_SOURCE_DIR}/DSI/Logging)

# The month names under another LC_TIME: the locale is process-wide.
ferrow_test(dsi_log_month_locale_test ${CMAKE_CURRENT_LIST_DIR}/log_month_locale_test.cpp LIBS DSI)
