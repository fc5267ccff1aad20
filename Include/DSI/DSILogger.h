#pragma once

#include "DSI/DSILoggerEntryPoints.h"
#include "Support/CriticalSection.h"
#include "Support/ILogger.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstdarg>
#include <string>

namespace Tavro {
namespace DSI {

// The base of the loggers that write lines somewhere: it holds the level, the
// namespace filter and the locale of logged exception texts, and turns each
// message that passes both filters into one LogLine call.
//
// A suppressed message costs one comparison of the level (and at most one
// prefix comparison of the namespace); nothing is formatted. Logging never
// raises to the caller.
class DSILogger : public Support::ILogger
{
public:
    // Level from "LogLevel", namespace from "LogNamespace", locale from
    // "DriverLocale".
    DSILogger();

    // The level must be 0 to 6 (the process ends otherwise); locale from
    // "DriverLocale".
    DSILogger(Support::LogLevel in_logLevel, const std::string& in_logNamespace);

    ~DSILogger() override;

    DSILogger(const DSILogger&) = delete;
    DSILogger& operator=(const DSILogger&) = delete;

    std::string GetLocale() override;
    Support::LogLevel GetLogLevel() override;

    DSI_LOGGER_ENTRY_POINT_DECLARATIONS

    void SetLocale(const std::string& in_locale) override;
    void SetLogLevel(Support::LogLevel in_logLevel) override;

    // "OFF  ", "FATAL", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"; "UNKWN"
    // outside 0 to 6.
    static const char* ConvertLogLevelToCString(Support::LogLevel in_logLevel);

    // "log_debug", "DEBUG", "Debug" and "5" give 5; numbers above 6 give 6;
    // empty, negative and unreadable texts give 0.
    static Support::LogLevel ConvertStringToLogLevel(const std::string& in_text);
    static Support::LogLevel ConvertStringToLogLevel(const Support::tavro_wstring& in_text);

    const std::string& GetLogNamespace() const { return m_logNamespace; }

protected:
    // Writes one message that passed the filters. in_args may be formatted
    // only once by the callee unless it copies them first.
    virtual void LogLine(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                         const char* in_function, const char* in_format, va_list& in_args)
#if defined(__GNUC__)
        __attribute__((format(printf, 6, 0)))
#endif
        = 0;

    // The whole line as one printf format: the prefix and the caller's format.
    virtual void CreateFormatString(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                                    const char* in_function, const char* in_format, std::string& out_formatString) = 0;

private:
    bool ShouldLog(Support::LogLevel in_logLevel, const char* in_namespace) const
    {
        return m_logLevel.load(std::memory_order_relaxed) >= in_logLevel && PassesNamespace(in_namespace);
    }

    bool PassesNamespace(const char* in_namespace) const;

    // Hands the message to LogLine.
    DSI_LOGGER_FORWARDING_DECLARATIONS

    // Read on every call without a lock.
    std::atomic<Support::LogLevel> m_logLevel;
    const std::string m_logNamespace;

    // The locale is a string another thread may replace while a line reads it.
    Support::CriticalSection m_localeLock;
    std::string m_locale;
};

} // namespace DSI
} // namespace Tavro
