#pragma once

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class ErrorException;

// A larger level logs more. Callers ask GetLogLevel() before building a
// record: LogError above LOG_FATAL, LogWarning above LOG_ERROR, LogInfo above
// LOG_WARNING, LogDebug above LOG_INFO, LogTrace and LogFunctionEntrance
// above LOG_DEBUG.
enum LogLevel : int32_t
{
    LOG_OFF = 0,
    LOG_MIN = LOG_OFF,
    LOG_FATAL = 1,
    LOG_ERROR = 2,
    LOG_WARNING = 3,
    LOG_INFO = 4,
    LOG_DEBUG = 5,
    LOG_TRACE = 6,
    LOG_MAX = LOG_TRACE
};

#if defined(__GNUC__)
#define TAVRO_LOG_FORMAT_CHECK(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))
#else
#define TAVRO_LOG_FORMAT_CHECK(fmtIndex, argIndex)
#endif

// The log of the driver, shared by all connections and threads; implementations
// lock internally. Every operation takes the caller's namespace, class and
// function names (for example "Tavro::Support", "ErrorException",
// "LogCurrentException"). The formatted forms are printf-style.
// (Argument indexes of the format checks count the implicit this as 1.)
class ILogger
{
public:
    virtual ~ILogger() = default;

    virtual std::string GetLocale() = 0;

    virtual LogLevel GetLogLevel() = 0;

    virtual void LogDebug(const char* in_namespace, const char* in_class, const char* in_function,
                          const char* in_format, ...) TAVRO_LOG_FORMAT_CHECK(5, 6) = 0;

    virtual void LogError(const char* in_namespace, const char* in_class, const char* in_function,
                          const ErrorException& in_exception) = 0;

    virtual void LogError(const char* in_namespace, const char* in_class, const char* in_function,
                          const char* in_format, ...) TAVRO_LOG_FORMAT_CHECK(5, 6) = 0;

    virtual void LogFatal(const char* in_namespace, const char* in_class, const char* in_function,
                          const char* in_format, ...) TAVRO_LOG_FORMAT_CHECK(5, 6) = 0;

    virtual void LogFunctionEntrance(const char* in_namespace, const char* in_class, const char* in_function) = 0;

    virtual void LogInfo(const char* in_namespace, const char* in_class, const char* in_function,
                         const char* in_format, ...) TAVRO_LOG_FORMAT_CHECK(5, 6) = 0;

    virtual void LogTrace(const char* in_namespace, const char* in_class, const char* in_function,
                          const char* in_format, ...) TAVRO_LOG_FORMAT_CHECK(5, 6) = 0;

    virtual void LogWarning(const char* in_namespace, const char* in_class, const char* in_function,
                            const char* in_format, ...) TAVRO_LOG_FORMAT_CHECK(5, 6) = 0;

    virtual void SetLocale(const std::string& in_locale) = 0;

    virtual void SetLogLevel(LogLevel in_level) = 0;
};

} // namespace Support
} // namespace Tavro
