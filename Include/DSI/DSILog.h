#pragma once

#include "DSI/DSILoggerEntryPoints.h"
#include "Support/CriticalSection.h"
#include "Support/ILogger.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace Tavro {
namespace DSI {

// A self-contained log appending lines with second time stamps to one file
// that never rotates (the SQL engine's tree logs derive from it). When the
// file cannot be opened the lines go to standard error; while the level is 0
// they are dropped and the file is closed.
class DSILog : public Support::ILogger
{
public:
    // The file in_fileName (not empty; the process ends otherwise) in the
    // "LogPath" directory; level from "LogLevel", namespace from
    // "LogNamespace", locale from "DriverLocale". Opened at once unless the
    // level is 0.
    explicit DSILog(const Support::tavro_wstring& in_fileName);

    // Flushes and closes the file.
    ~DSILog() override;

    DSILog(const DSILog&) = delete;
    DSILog& operator=(const DSILog&) = delete;

    std::string GetLocale() override;
    Support::LogLevel GetLogLevel() override;

    DSI_LOGGER_ENTRY_POINT_DECLARATIONS

    void SetLocale(const std::string& in_locale) override;

    // 0 closes the file; any other level opens it when none is open.
    void SetLogLevel(Support::LogLevel in_logLevel) override;

    virtual void SetLogNamespace(const std::string& in_logNamespace);

    // A full path; with a level other than 0 the current file is closed and
    // the new one opened.
    virtual void SetFilename(const Support::tavro_wstring& in_filePath);

    // As DSILogger's.
    static Support::LogLevel ConvertStringToLogLevel(const std::string& in_text);
    static Support::LogLevel ConvertStringToLogLevel(const Support::tavro_wstring& in_text);

protected:
    // "Mar 02 09:05:03 INFO  140735 ns::class::function: " followed by the
    // caller's format and a line feed.
    virtual void FormatLogLine(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                               const char* in_function, const char* in_format, std::string& out_line);

private:
    bool PassesNamespace(const char* in_namespace);

    // This log filters by level only: one comparison for a suppressed call.
    bool ShouldLog(Support::LogLevel in_logLevel, const char*) const
    {
        return m_logLevel.load(std::memory_order_relaxed) >= in_logLevel;
    }

    DSI_LOGGER_FORWARDING_DECLARATIONS

    // Both with the lock held.
    void OpenStream();
    void CloseStream();

    FILE* m_stream;
    // False for standard error.
    bool m_ownsStream;
    // Read on every call without a lock.
    std::atomic<Support::LogLevel> m_logLevel;
    Support::tavro_wstring m_filePath;
    std::string m_logNamespace;
    Support::CriticalSection m_lock;
    std::string m_locale;
};

} // namespace DSI
} // namespace Tavro
