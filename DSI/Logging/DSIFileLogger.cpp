#include "DSI/DSIFileLogger.h"

#include "LogLineFormat.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TavroSettingReader.h"

namespace Tavro {
namespace DSI {

using Support::FileHandler;
using Support::LogLevel;
using Support::tavro_wstring;
using Support::TavroSettingReader;

namespace {

// Lines are rarely longer; the buffer grows when one is.
const size_t LINE_RESERVE = 256;

} // namespace

DSIFileLogger::DSIFileLogger(const tavro_wstring& in_fileName)
    : DSILogger(),
      m_fileHandler(new FileHandler(
          tavro_wstring(TavroSettingReader::GetLogPath()) + in_fileName,
          FileHandler::ConvertStringToMaxFileSize(TavroSettingReader::GetLogFileSize(), DEFAULT_MAX_FILE_SIZE),
          FileHandler::ConvertStringToMaxFileCount(TavroSettingReader::GetLogFileCount(), DEFAULT_MAX_FILE_COUNT)))
{
}

DSIFileLogger::DSIFileLogger(const tavro_wstring& in_filePath, LogLevel in_logLevel, const std::string& in_logNamespace,
                             uint64_t in_maxFileSize, uint32_t in_maxFileCount)
    : DSILogger(in_logLevel, in_logNamespace),
      m_fileHandler(new FileHandler(in_filePath, in_maxFileSize, in_maxFileCount))
{
}

DSIFileLogger::~DSIFileLogger() = default;

void DSIFileLogger::CreateFormatString(LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                                       const char* in_function, const char* in_format, std::string& out_formatString)
{
    out_formatString.clear();
    out_formatString.reserve(LINE_RESERVE);
    LogLineFormat::AppendCurrentTimestamp(out_formatString, true);
    LogLineFormat::AppendLinePrefix(out_formatString, in_logLevel, in_namespace, in_class, in_function);
    out_formatString += in_format ? in_format : "";
}

void DSIFileLogger::LogLine(LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                            const char* in_function, const char* in_format, va_list& in_args)
{
    std::string line;
    CreateFormatString(in_logLevel, in_namespace, in_class, in_function, in_format, line);
    // The line is the caller's checked format behind a prefix of our own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (m_fileHandler->CanWrite())
    {
        try
        {
            // The handler formats a copy of the arguments, so they are still
            // whole for standard error below.
            if (m_fileHandler->WriteFormattedLine(line.c_str(), in_args, false))
            {
                return;
            }
        }
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(nullptr, "Tavro::DSI", "DSIFileLogger", "WriteFormattedLine")
    }
    LogLineFormat::WriteToStdErr(line.c_str(), in_args);
#pragma GCC diagnostic pop
}

} // namespace DSI
} // namespace Tavro
