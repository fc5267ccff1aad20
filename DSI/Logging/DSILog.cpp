#include "DSI/DSILog.h"

#include "LogLineFormat.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"

namespace Tavro {
namespace DSI {

using Support::CriticalSectionLock;
using Support::LogLevel;
using Support::tavro_wstring;
using Support::TavroSettingReader;

namespace {

const char CLASS[] = "DSILog";

const size_t LINE_RESERVE = 256;

} // namespace

DSILog::DSILog(const tavro_wstring& in_fileName)
    : m_stream(nullptr),
      m_ownsStream(false),
      m_logLevel(LogLineFormat::ParseLogLevel(TavroSettingReader::GetLogLevel())),
      m_logNamespace(TavroSettingReader::GetLogNamespace()),
      m_locale(TavroSettingReader::GetDriverLocale())
{
    TAVRO_ASSERT(0 < in_fileName.GetLength());
    m_filePath = tavro_wstring(TavroSettingReader::GetLogPath()) + in_fileName;
    if (Support::LOG_OFF != m_logLevel.load())
    {
        CriticalSectionLock lock(m_lock);
        OpenStream();
    }
}

DSILog::~DSILog()
{
    CriticalSectionLock lock(m_lock);
    CloseStream();
}

void DSILog::OpenStream()
{
    if (nullptr != m_stream)
    {
        return;
    }
    if (!m_filePath.IsEmpty())
    {
        const std::string path = m_filePath.GetAsAnsiString(tavro_wstring::s_appCharEncoding.load());
        m_stream = std::fopen(path.c_str(), "a+e");
        m_ownsStream = nullptr != m_stream;
    }
    if (nullptr == m_stream)
    {
        // Not retried: the lines of this log go to standard error from now on.
        m_stream = stderr;
        m_ownsStream = false;
    }
}

void DSILog::CloseStream()
{
    if (nullptr == m_stream)
    {
        return;
    }
    std::fflush(m_stream);
    if (m_ownsStream)
    {
        std::fclose(m_stream);
    }
    m_stream = nullptr;
    m_ownsStream = false;
}

std::string DSILog::GetLocale()
{
    CriticalSectionLock lock(m_lock);
    return m_locale;
}

LogLevel DSILog::GetLogLevel()
{
    return m_logLevel.load(std::memory_order_relaxed);
}

void DSILog::SetLocale(const std::string& in_locale)
{
    CriticalSectionLock lock(m_lock);
    m_locale = in_locale;
}

void DSILog::SetLogLevel(LogLevel in_logLevel)
{
    CriticalSectionLock lock(m_lock);
    m_logLevel.store(in_logLevel, std::memory_order_relaxed);
    if (Support::LOG_OFF == in_logLevel)
    {
        CloseStream();
    }
    else
    {
        OpenStream();
    }
}

void DSILog::SetLogNamespace(const std::string& in_logNamespace)
{
    CriticalSectionLock lock(m_lock);
    m_logNamespace = in_logNamespace;
}

void DSILog::SetFilename(const tavro_wstring& in_filePath)
{
    CriticalSectionLock lock(m_lock);
    if (Support::LOG_OFF == m_logLevel.load(std::memory_order_relaxed))
    {
        m_filePath = in_filePath;
        return;
    }
    CloseStream();
    m_filePath = in_filePath;
    OpenStream();
}

LogLevel DSILog::ConvertStringToLogLevel(const std::string& in_text)
{
    return LogLineFormat::ParseLogLevel(in_text);
}

LogLevel DSILog::ConvertStringToLogLevel(const tavro_wstring& in_text)
{
    return LogLineFormat::ParseLogLevel(in_text);
}

void DSILog::FormatLogLine(LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                           const char* in_function, const char* in_format, std::string& out_line)
{
    out_line.clear();
    out_line.reserve(LINE_RESERVE);
    LogLineFormat::AppendCurrentTimestamp(out_line, false);
    LogLineFormat::AppendLinePrefix(out_line, in_logLevel, in_namespace, in_class, in_function);
    out_line += in_format ? in_format : "";
    out_line += '\n';
}

bool DSILog::PassesNamespace(const char* in_namespace)
{
    // The filter may be replaced while other threads log.
    CriticalSectionLock lock(m_lock);
    return LogLineFormat::PassesNamespace(m_logNamespace, in_namespace);
}

void DSILog::LogArguments(LogLevel in_logLevel, const char* in_namespace, const char* in_class, const char* in_function,
                          const char* in_format, va_list& in_args)
{
    try
    {
        if (!PassesNamespace(in_namespace))
        {
            return;
        }
        std::string line;
        FormatLogLine(in_logLevel, in_namespace, in_class, in_function, in_format, line);

        CriticalSectionLock lock(m_lock);
        // Level 0 closed the stream meanwhile: the line is dropped.
        if (nullptr == m_stream)
        {
            return;
        }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // The caller's checked format behind a prefix of our own.
        std::vfprintf(m_stream, line.c_str(), in_args);
#pragma GCC diagnostic pop
        std::fflush(m_stream);
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(nullptr, "Tavro::DSI", CLASS, "LogLine")
}

void DSILog::LogFormatted(LogLevel in_logLevel, const char* in_namespace, const char* in_class, const char* in_function,
                          const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    LogArguments(in_logLevel, in_namespace, in_class, in_function, in_format, args);
    va_end(args);
}

DSI_LOGGER_ENTRY_POINTS(DSILog)

} // namespace DSI
} // namespace Tavro
