// The driver-support logger and the file logger it replaces per connection.
#include "DriverSupport/DSLogger.h"

#include "DSI/DSIConnection.h"
#include "DSI/DSIDriver.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/CriticalSectionLock.h"
#include "Support/FileHandler.h"
#include "Support/Platform.h"
#include "Support/TavroSettingReader.h"

#include <cstring>

namespace Tavro {
namespace DriverSupport {

using Support::CriticalSectionLock;
using Support::tavro_wstring;

namespace {

// Keys of the connection settings that UpdateLoggingConfigs reads. LogLevel decides whether the
// others are looked at.
const tavro_wstring LOG_LEVEL_KEY("LogLevel");
const tavro_wstring USE_LOG_PREFIX_KEY("UseLogPrefix");
const tavro_wstring LOG_PATH_KEY("LogPath");
const tavro_wstring LOG_FILE_COUNT_KEY("LogFileCount");
const tavro_wstring LOG_FILE_SIZE_KEY("LogFileSize");

// The value of a key that is present with a non-empty value.
bool ReadNonEmpty(const tavro_wstring& in_key, const DSI::DSIConnSettingRequestMap& in_settings,
                  tavro_wstring& out_value)
{
    // On false out_value keeps what the caller put there, which is how LogDirectory keeps its
    // default.
    const Support::Variant* value = nullptr;
    if (!DSI::DSIConnection::GetOptionalSetting(in_key, in_settings, &value) || value->GetWStringValue().IsEmpty())
    {
        return false;
    }
    out_value = value->GetWStringValue();
    return true;
}

// The result ends in a slash because the file name is appended to it directly: "/var/log" gives
// "/var/log/", and no setting gives "./". The directory is not empty at the CharAt call, since
// ReadNonEmpty does not hand out an empty value.
tavro_wstring LogDirectory(const DSI::DSIConnSettingRequestMap& in_settings)
{
    tavro_wstring directory(".");
    ReadNonEmpty(LOG_PATH_KEY, in_settings, directory);
    if (directory.CharAt(directory.GetLength() - 1) != '/')
    {
        directory += tavro_wstring("/");
    }
    return directory;
}

} // namespace

// m_fileLogger is built from m_logPrefix. Members are initialised in the order of their
// declaration, so the prefix must stay declared before the file logger.
DSLogger::DSLogger(const tavro_wstring& in_logName)
    : DSILogger(),
      m_logName(in_logName),
      m_logPrefix(DSI::DSIDriver::GetDriverLogPrefix()),
      m_fileLogger(new DSFileLogger(m_logPrefix + in_logName))
{
}

DSLogger::~DSLogger() = default;

// Without a LogLevel setting nothing changes, even if a path, size or count is given. Otherwise
// the level is set and a new file logger takes the place of the current one.
void DSLogger::UpdateLoggingConfigs(const DSI::DSIConnSettingRequestMap& in_settings)
{
    const Support::Variant* level = nullptr;
    if (!DSI::DSIConnection::GetOptionalSetting(LOG_LEVEL_KEY, in_settings, &level))
    {
        return;
    }
    const Support::LogLevel newLevel = ConvertStringToLogLevel(level->GetWStringValue());
    // Held to the end of the method, so that LogLine and the getters, which take the same lock, do
    // not use the file logger while it is being replaced.
    CriticalSectionLock lock(m_fileLoggerLock);
    SetLogLevel(newLevel);

    const Support::Variant* usePrefix = nullptr;
    if (DSI::DSIConnection::GetOptionalSetting(USE_LOG_PREFIX_KEY, in_settings, &usePrefix) &&
        usePrefix->GetBoolValue())
    {
        // A prefix already set is kept. Otherwise user "ann" and process "42" give "ann_42_".
        if (m_logPrefix.IsEmpty())
        {
            m_logPrefix = Support::Platform::GetCurrentUserName() + tavro_wstring("_") +
                          Support::Platform::GetDriverProcessId() + tavro_wstring("_");
        }
    }
    else
    {
        // A missing or false setting also drops the prefix taken from the driver at construction.
        m_logPrefix = tavro_wstring("");
    }

    // The default serves twice: when the setting is missing or empty, and as the fallback handed
    // to the converter.
    uint32_t fileCount = DSI::DSIFileLogger::DEFAULT_MAX_FILE_COUNT;
    tavro_wstring text;
    if (ReadNonEmpty(LOG_FILE_COUNT_KEY, in_settings, text))
    {
        fileCount = Support::FileHandler::ConvertStringToMaxFileCount(text.GetAsUTF8(), fileCount);
    }
    uint64_t fileSize = DSI::DSIFileLogger::DEFAULT_MAX_FILE_SIZE;
    if (ReadNonEmpty(LOG_FILE_SIZE_KEY, in_settings, text))
    {
        fileSize = Support::FileHandler::ConvertStringToMaxFileSize(text.GetAsUTF8(), fileSize);
    }

    m_fileLogger.Attach(new DSFileLogger(LogDirectory(in_settings) + m_logPrefix + m_logName, newLevel,
                                         Support::TavroSettingReader::GetLogNamespace(), fileSize, fileCount));
    // Comes after the replacement so that the product lines go to the new file. The lock is still
    // held here, so a line written through LogLine takes it a second time on the same thread.
    DSProductHelper::LogProductInfo(*this);
}

void DSLogger::LogLine(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                       const char* in_function, const char* in_format, va_list& in_args)
{
    // Rejects values outside the range of real levels; the configured level is not compared here.
    if (in_logLevel < Support::LOG_FATAL || in_logLevel > Support::LOG_TRACE)
    {
        return;
    }
    const std::string& filter = GetLogNamespace();
    // A prefix match: the filter "A::B" lets "A::B::C" through, and an empty filter lets
    // everything through. A null namespace counts as empty text, so it passes just when the filter
    // is empty.
    if (0 != std::strncmp(in_namespace ? in_namespace : "", filter.c_str(), filter.size()))
    {
        return;
    }
    CriticalSectionLock lock(m_fileLoggerLock);
    m_fileLogger->LogLine(in_logLevel, in_namespace, in_class, in_function, in_format, in_args);
}

void DSLogger::CreateFormatString(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                                  const char* in_function, const char* in_format, std::string& out_formatString)
{
    CriticalSectionLock lock(m_fileLoggerLock);
    m_fileLogger->CreateFormatString(in_logLevel, in_namespace, in_class, in_function, in_format, out_formatString);
}

// Returned by value, so the path stays usable after another thread replaces the file logger.
tavro_wstring DSLogger::GetLogFilePath()
{
    CriticalSectionLock lock(m_fileLoggerLock);
    return m_fileLogger->GetFilePath();
}

uint64_t DSLogger::GetMaxFileSize()
{
    CriticalSectionLock lock(m_fileLoggerLock);
    return m_fileLogger->GetMaxFileSize();
}

uint32_t DSLogger::GetMaxFileCount()
{
    CriticalSectionLock lock(m_fileLoggerLock);
    return m_fileLogger->GetMaxFileCount();
}

} // namespace DriverSupport
} // namespace Tavro
