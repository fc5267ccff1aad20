// The lines one operation of the transport extension writes: formatted only
// when the log's level admits them or tracing is on, and traced as well.
#pragma once

#include "Support/ILogger.h"

#include <cstdarg>

namespace Tavro {
namespace ThriftExtension {

// Booleans in the log.
inline const char* BoolText(bool in_value)
{
    return in_value ? "true" : "false";
}

class TELogLines
{
public:
    // The log may be null.
    TELogLines(Support::ILogger* in_log, const char* in_class, const char* in_function)
        : m_log(in_log), m_class(in_class), m_function(in_function)
    {
    }

    // "Entering function" to the trace channel, the function entry to the
    // log at trace level.
    void Entrance();

    void Info(const char* in_format, ...) __attribute__((format(printf, 2, 3)));
    void Debug(const char* in_format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* in_format, ...) __attribute__((format(printf, 2, 3)));
    void Trace(const char* in_format, ...) __attribute__((format(printf, 2, 3)));

private:
    void Write(Support::LogLevel in_level, const char* in_format, va_list in_args)
        __attribute__((format(printf, 3, 0)));

    Support::ILogger* m_log;
    const char* m_class;
    const char* m_function;
};

} // namespace ThriftExtension
} // namespace Tavro
