#pragma once

#include "DSI/DSILogger.h"
#include "Support/FileHandler.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace DSI {

// A logger writing lines with millisecond time stamps into a set of rotating,
// size-limited files. A line the file cannot take (it cannot be opened, a
// write or rotation failed) goes to standard error instead.
class DSIFileLogger : public DSILogger
{
public:
    // Maximum size of one file unless "LogFileSize" says otherwise (20 MiB).
    static constexpr uint64_t DEFAULT_MAX_FILE_SIZE = 20971520;
    // Maximum number of files unless "LogFileCount" says otherwise.
    static constexpr uint32_t DEFAULT_MAX_FILE_COUNT = 50;

    // The file in_fileName in the "LogPath" directory; level, namespace,
    // size and count from the settings.
    explicit DSIFileLogger(const Support::tavro_wstring& in_fileName);

    // Everything given; the path is used as it is.
    DSIFileLogger(const Support::tavro_wstring& in_filePath, Support::LogLevel in_logLevel,
                  const std::string& in_logNamespace, uint64_t in_maxFileSize, uint32_t in_maxFileCount);

    ~DSIFileLogger() override;

    const Support::tavro_wstring& GetFilePath() const { return m_fileHandler->GetFilePath(); }
    uint64_t GetMaxFileSize() const { return m_fileHandler->GetMaxFileSize(); }
    uint32_t GetMaxFileCount() const { return m_fileHandler->GetMaxFileCount(); }

protected:
    void LogLine(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class, const char* in_function,
                 const char* in_format, va_list& in_args) override
#if defined(__GNUC__)
        __attribute__((format(printf, 6, 0)))
#endif
        ;

    // "Dec 16 16:30:04.123 INFO  140735 Tavro::DSI::IStatement::ExecuteBatch: "
    // followed by the caller's format.
    void CreateFormatString(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                            const char* in_function, const char* in_format, std::string& out_formatString) override;

private:
    Support::SharedPtr<Support::FileHandler> m_fileHandler;
};

} // namespace DSI
} // namespace Tavro
