// The log of the driver or of one connection: filters by level and log
// namespace and writes through a file logger that a connection replaces when
// its own settings name another level, directory, size limits or prefix.
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "DSI/DSILogger.h"
#include "DriverSupport/DSFileLogger.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/tavro_wstring.h"

#include <cstdarg>
#include <cstdint>

namespace Tavro {
namespace DriverSupport {

class DSLogger : public DSI::DSILogger
{
public:
    // Level, namespace filter, directory, prefix and rotation from the
    // driver-wide settings; in_logName is the file name without directory
    // and prefix.
    explicit DSLogger(const Support::tavro_wstring& in_logName);
    ~DSLogger() override;

    // Without "LogLevel" in the settings nothing changes. Otherwise the level
    // becomes that value and the file logger is replaced by one on "LogPath"
    // ("." when absent), with the "UseLogPrefix" prefix, "LogFileCount" (50)
    // and "LogFileSize" (20 MiB): absent keys take these defaults, not the
    // driver-wide values. The product information is then logged.
    void UpdateLoggingConfigs(const DSI::DSIConnSettingRequestMap& in_settings);

    // The single write path: levels outside 1 to 6 and lines outside the
    // namespace filter are dropped; the rest go to the file logger.
    void LogLine(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class, const char* in_function,
                 const char* in_format, va_list& in_args) override
#if defined(__GNUC__)
        __attribute__((format(printf, 6, 0)))
#endif
        ;

    // Of the current file logger.
    Support::tavro_wstring GetLogFilePath();
    uint64_t GetMaxFileSize();
    uint32_t GetMaxFileCount();

protected:
    void CreateFormatString(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                            const char* in_function, const char* in_format, std::string& out_formatString) override;

private:
    const Support::tavro_wstring m_logName;
    // Empty, or the user name, "_", the process id and "_".
    Support::tavro_wstring m_logPrefix;
    Support::AutoPtr<DSFileLogger> m_fileLogger;
    // Writes and the replacement of the file logger; recursive, since the
    // product lines of an update enter LogLine on the updating thread.
    Support::CriticalSection m_fileLoggerLock;
};

} // namespace DriverSupport
} // namespace Tavro
