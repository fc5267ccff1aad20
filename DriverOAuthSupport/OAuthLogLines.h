// The lines one operation of an OAuth class writes, under the namespace its
// kind logs with: formatted only when the log's level admits them or tracing
// is on, and traced as well.
#pragma once

#include "Support/ILogger.h"

#include <cstdarg>

namespace Tavro {
namespace DriverOAuthSupport {

// The connection, settings and REST action.
extern const char* const OAUTH_LOG_NAMESPACE; // "DriverOAuthSupport"
// The token providers.
extern const char* const OAUTH_PROVIDER_LOG_NAMESPACE; // "Tavro::DriverOAuthSupport"

class OAuthLogLines
{
public:
    // The log may be null.
    OAuthLogLines(Support::ILogger* in_log, const char* in_namespace, const char* in_class, const char* in_function)
        : m_log(in_log), m_namespace(in_namespace), m_class(in_class), m_function(in_function)
    {
    }

    void Entrance();
    void Info(const char* in_format, ...) __attribute__((format(printf, 2, 3)));
    void Debug(const char* in_format, ...) __attribute__((format(printf, 2, 3)));
    void Trace(const char* in_format, ...) __attribute__((format(printf, 2, 3)));

    bool IsEnabled(Support::LogLevel in_level) const
    {
        return nullptr != m_log && m_log->GetLogLevel() >= in_level;
    }

private:
    void Write(Support::LogLevel in_level, const char* in_format, va_list in_args)
        __attribute__((format(printf, 3, 0)));

    Support::ILogger* m_log;
    const char* m_namespace;
    const char* m_class;
    const char* m_function;
};

} // namespace DriverOAuthSupport
} // namespace Tavro
