// The lines one operation of a driver-support class writes: formatted only
// when the log's level admits them or tracing is on, and traced as well.
// Under the driver-support namespace unless another is given.
#pragma once

#include "DriverSupport/DSComponentId.h"
#include "Support/ILogger.h"

#include <cstdarg>
#include <string>

namespace Tavro {
namespace DriverSupport {

class DSLogLines
{
public:
    // The log may be null.
    DSLogLines(Support::ILogger* in_log, const char* in_class, const char* in_function,
               const char* in_namespace = DS_LOG_NAMESPACE)
        : m_log(in_log), m_namespace(in_namespace), m_class(in_class), m_function(in_function)
    {
    }

    // The function-entrance line, at trace level.
    void Entrance();
    void Info(const char* in_format, ...) __attribute__((format(printf, 2, 3)));
    void Debug(const char* in_format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* in_format, ...) __attribute__((format(printf, 2, 3)));
    void Trace(const char* in_format, ...) __attribute__((format(printf, 2, 3)));
    // Also traced as an error line.
    void Error(const char* in_format, ...) __attribute__((format(printf, 2, 3)));

    // Under another class name (a helper's line).
    DSLogLines As(const char* in_class, const char* in_function) const
    {
        return DSLogLines(m_log, in_class, in_function, m_namespace);
    }

    bool IsEnabled(Support::LogLevel in_level) const { return nullptr != m_log && m_log->GetLogLevel() >= in_level; }

    // Whether a line at the level goes anywhere: to the log, or to the trace.
    bool IsWritten(Support::LogLevel in_level) const;

private:
    void Write(Support::LogLevel in_level, const char* in_format, va_list in_args)
        __attribute__((format(printf, 3, 0)));

    Support::ILogger* m_log;
    const char* m_namespace;
    const char* m_class;
    const char* m_function;
};

} // namespace DriverSupport
} // namespace Tavro
