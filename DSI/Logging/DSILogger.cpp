/*
 * Holds the level, namespace filter and locale behind the logging entry points and passes admitted
 * messages on to LogLine. An entry point generated by the macro at the end asks ShouldLog first
 * and then calls LogArguments, directly or through LogFormatted; neither of these tests the level
 * again. Level and locale can change while other threads log, so the level is atomic and the
 * locale has its own lock. The filter is set by the constructors.
 */
#include "DSI/DSILogger.h"

#include "LogLineFormat.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"

namespace Tavro {
namespace DSI {

using Support::LogLevel;

namespace {

const char CLASS[] = "DSILogger";

// Keeps the declared level inside the enumeration's range.
LogLevel CheckedLevel(LogLevel in_logLevel)
{
    if (in_logLevel < Support::LOG_OFF || in_logLevel > Support::LOG_TRACE)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Invalid Log Level");
    }
    return in_logLevel;
}

} // namespace

// ParseLogLevel already limits its result to the valid levels, so CheckedLevel is not needed here.
DSILogger::DSILogger()
    : m_logLevel(LogLineFormat::ParseLogLevel(Support::TavroSettingReader::GetLogLevel())),
      m_logNamespace(Support::TavroSettingReader::GetLogNamespace()),
      m_locale(Support::TavroSettingReader::GetDriverLocale())
{
}

DSILogger::DSILogger(LogLevel in_logLevel, const std::string& in_logNamespace)
    : m_logLevel(CheckedLevel(in_logLevel)),
      m_logNamespace(in_logNamespace),
      m_locale(Support::TavroSettingReader::GetDriverLocale())
{
}

DSILogger::~DSILogger() = default;

std::string DSILogger::GetLocale()
{
    // The copy is made under the lock, so a concurrent SetLocale cannot change the string halfway
    // through.
    Support::CriticalSectionLock lock(m_localeLock);
    return m_locale;
}

LogLevel DSILogger::GetLogLevel()
{
    // Relaxed order is enough because the level is read alone and guards no other data.
    return m_logLevel.load(std::memory_order_relaxed);
}

void DSILogger::SetLocale(const std::string& in_locale)
{
    Support::CriticalSectionLock lock(m_localeLock);
    m_locale = in_locale;
}

void DSILogger::SetLogLevel(LogLevel in_logLevel)
{
    m_logLevel.store(in_logLevel, std::memory_order_relaxed);
}

const char* DSILogger::ConvertLogLevelToCString(LogLevel in_logLevel)
{
    return LogLineFormat::LevelText(in_logLevel);
}

LogLevel DSILogger::ConvertStringToLogLevel(const std::string& in_text)
{
    return LogLineFormat::ParseLogLevel(in_text);
}

LogLevel DSILogger::ConvertStringToLogLevel(const Support::tavro_wstring& in_text)
{
    return LogLineFormat::ParseLogLevel(in_text);
}

bool DSILogger::PassesNamespace(const char* in_namespace) const
{
    return LogLineFormat::PassesNamespace(m_logNamespace, in_namespace);
}

void DSILogger::LogArguments(LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                             const char* in_function, const char* in_format, va_list& in_args)
{
    try
    {
        LogLine(in_logLevel, in_namespace, in_class, in_function, in_format, in_args);
    }
    // Exceptions end here, so a failed log line does not disturb the caller, and LogFormatted
    // still reaches its va_end.
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(nullptr, "Tavro::DSI", CLASS, "LogLine")
}

void DSILogger::LogFormatted(LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                             const char* in_function, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    LogArguments(in_logLevel, in_namespace, in_class, in_function, in_format, args);
    va_end(args);
}

DSI_LOGGER_ENTRY_POINTS(DSILogger)

} // namespace DSI
} // namespace Tavro
