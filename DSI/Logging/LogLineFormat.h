// Pieces shared by the two log implementations (the rotating file logger and
// the single-file log): the line prefix, the level names and their parser,
// the namespace filter and the fall-back to standard error.
#pragma once

#include "Support/ILogger.h"
#include "Support/tavro_wstring.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>

namespace Tavro {
namespace Support {
class ErrorException;
} // namespace Support

namespace DSI {
namespace LogLineFormat {

// Size of a buffer that holds any time stamp below with its NUL.
constexpr size_t TIMESTAMP_BUFFER_SIZE = 32;

// "Mar 02 09:05:03" and, with in_millis from 0 to 999, ".001" after it. The
// month names are fixed English abbreviations: strftime("%b") follows the
// host application's LC_TIME and would change the line format under it.
// Returns the length written.
size_t FormatTimestamp(const struct tm& in_localTime, int in_millis, char* out_buffer);

// The local time now, with or without milliseconds.
void AppendCurrentTimestamp(std::string& io_line, bool in_withMillis);

// " LEVEL <thread id> <namespace>::<class>::<function>: ".
void AppendLinePrefix(std::string& io_line, Support::LogLevel in_level, const char* in_namespace, const char* in_class,
                      const char* in_function);

// Five characters per level, "UNKWN" outside 0 to 6.
const char* LevelText(Support::LogLevel in_level);

// A level name (any case, optional "LOG_" prefix) or number; numbers above 6
// give 6, negative numbers and unreadable texts give 0.
Support::LogLevel ParseLogLevel(const std::string& in_text);
Support::LogLevel ParseLogLevel(const Support::tavro_wstring& in_text);

// Whether the filter is a prefix of the namespace (an empty filter passes
// everything).
inline bool PassesNamespace(const std::string& in_filter, const char* in_namespace)
{
    if (in_filter.empty())
    {
        return true;
    }
    const char* name = in_namespace ? in_namespace : "";
    return 0 == in_filter.compare(0, in_filter.size(), name, strnlen(name, in_filter.size()));
}

// The finished line formatted with the arguments, a line feed and a flush,
// as one unit against other writers of standard error.
void WriteToStdErr(const char* in_format, va_list& in_args)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 0)))
#endif
    ;

// The text of a logged exception: through the driver's message source in the
// locale when the process-wide driver exists, else the exception's own text.
std::string ExceptionText(const Support::ErrorException& in_exception, const std::string& in_locale);

} // namespace LogLineFormat
} // namespace DSI
} // namespace Tavro

// The ILogger entry points of a logger class, written once: each asks the
// class's ShouldLog(level, namespace) first, so a suppressed call costs that
// test only, then hands its arguments to the class's LogArguments or
// LogFormatted. CLASS_NAME must be the class; the translation unit defines
// the constant CLASS used in the swallowed-exception line.
#define DSI_LOGGER_ENTRY_POINTS(CLASS_NAME)                                                                        \
    DSI_LOGGER_VARARGS_ENTRY(CLASS_NAME, LogDebug, Support::LOG_DEBUG)                                            \
    DSI_LOGGER_VARARGS_ENTRY(CLASS_NAME, LogError, Support::LOG_ERROR)                                            \
    DSI_LOGGER_VARARGS_ENTRY(CLASS_NAME, LogFatal, Support::LOG_FATAL)                                            \
    DSI_LOGGER_VARARGS_ENTRY(CLASS_NAME, LogInfo, Support::LOG_INFO)                                              \
    DSI_LOGGER_VARARGS_ENTRY(CLASS_NAME, LogTrace, Support::LOG_TRACE)                                            \
    DSI_LOGGER_VARARGS_ENTRY(CLASS_NAME, LogWarning, Support::LOG_WARNING)                                        \
    void CLASS_NAME::LogError(const char* in_namespace, const char* in_class, const char* in_function,             \
                              const Support::ErrorException& in_exception)                                         \
    {                                                                                                              \
        if (!ShouldLog(Support::LOG_ERROR, in_namespace))                                                          \
        {                                                                                                          \
            return;                                                                                                \
        }                                                                                                          \
        try                                                                                                        \
        {                                                                                                          \
            const std::string text = LogLineFormat::ExceptionText(in_exception, GetLocale());                      \
            LogFormatted(Support::LOG_ERROR, in_namespace, in_class, in_function, "%s", text.c_str());             \
        }                                                                                                          \
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(nullptr, "Tavro::DSI", CLASS, "LogError")                                 \
    }                                                                                                              \
    void CLASS_NAME::LogFunctionEntrance(const char* in_namespace, const char* in_class, const char* in_function)  \
    {                                                                                                              \
        if (ShouldLog(Support::LOG_TRACE, in_namespace))                                                           \
        {                                                                                                          \
            LogFormatted(Support::LOG_TRACE, in_namespace, in_class, in_function, "+++++ enter +++++");            \
        }                                                                                                          \
    }

#define DSI_LOGGER_VARARGS_ENTRY(CLASS_NAME, FUNCTION, LEVEL)                                                      \
    void CLASS_NAME::FUNCTION(const char* in_namespace, const char* in_class, const char* in_function,             \
                              const char* in_format, ...)                                                          \
    {                                                                                                              \
        if (!ShouldLog(LEVEL, in_namespace))                                                                       \
        {                                                                                                          \
            return;                                                                                                \
        }                                                                                                          \
        va_list args;                                                                                              \
        va_start(args, in_format);                                                                                 \
        LogArguments(LEVEL, in_namespace, in_class, in_function, in_format, args);                                 \
        va_end(args);                                                                                              \
    }
