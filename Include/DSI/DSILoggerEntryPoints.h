// The declarations of the ILogger entry points that DSI_LOGGER_ENTRY_POINTS
// defines, and of the two private steps those definitions hand their
// arguments to, written once for every logger class that uses it.
#pragma once

#include "Support/ILogger.h"

#include <cstdarg>

#if defined(__GNUC__)
#define DSI_LOGGER_VA_LIST_FORMAT_CHECK __attribute__((format(printf, 6, 0)))
#else
#define DSI_LOGGER_VA_LIST_FORMAT_CHECK
#endif

// The message entry points. LogError with an exception logs its message text
// (see LogLineFormat) at error level; LogFunctionEntrance logs
// "+++++ enter +++++" at trace level.
#define DSI_LOGGER_ENTRY_POINT_DECLARATIONS                                                                            \
    void LogDebug(const char* in_namespace, const char* in_class, const char* in_function, const char* in_format, ...) \
        override TAVRO_LOG_FORMAT_CHECK(5, 6);                                                                         \
    void LogError(const char* in_namespace, const char* in_class, const char* in_function,                             \
                  const Support::ErrorException& in_exception) override;                                               \
    void LogError(const char* in_namespace, const char* in_class, const char* in_function, const char* in_format, ...) \
        override TAVRO_LOG_FORMAT_CHECK(5, 6);                                                                         \
    void LogFatal(const char* in_namespace, const char* in_class, const char* in_function, const char* in_format, ...) \
        override TAVRO_LOG_FORMAT_CHECK(5, 6);                                                                         \
    void LogFunctionEntrance(const char* in_namespace, const char* in_class, const char* in_function) override;        \
    void LogInfo(const char* in_namespace, const char* in_class, const char* in_function, const char* in_format, ...)  \
        override TAVRO_LOG_FORMAT_CHECK(5, 6);                                                                         \
    void LogTrace(const char* in_namespace, const char* in_class, const char* in_function, const char* in_format, ...) \
        override TAVRO_LOG_FORMAT_CHECK(5, 6);                                                                         \
    void LogWarning(const char* in_namespace, const char* in_class, const char* in_function, const char* in_format,    \
                    ...) override TAVRO_LOG_FORMAT_CHECK(5, 6);

// LogArguments takes a message that passed the level test (nothing it raises
// reaches the caller); LogFormatted is the same with the arguments inline.
#define DSI_LOGGER_FORWARDING_DECLARATIONS                                                           \
    void LogArguments(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class, \
                      const char* in_function, const char* in_format, va_list& in_args)              \
        DSI_LOGGER_VA_LIST_FORMAT_CHECK;                                                             \
    void LogFormatted(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class, \
                      const char* in_function, const char* in_format, ...) TAVRO_LOG_FORMAT_CHECK(6, 7);
