// One download of a cloud result file: an HTTPS GET with libcurl into a
// buffer sized from the link, optional LZ4 frame decompression, and the
// outcome (success, expired link, cancelled query, stopped download, wrong
// size, transfer error, or too many straggler restarts) reported through
// flags and a first error message, never by exceptions from Run. A handler
// runs once, on a pool worker (asynchronous) or on the fetching thread
// (synchronous); every other operation is called by the fetching thread.
// Only https links are followed; redirects never are.
#pragma once

#include "DriverSupport/DSSSLSettings.h"
#include "Support/CriticalSection.h"
#include "Support/ITask.h"
#include "Support/Semaphore.h"

#include <curl/curl.h>
#include <thrift-generated/TCLIService_types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support
namespace DriverSupport {
struct DSCURLDebugData;
} // namespace DriverSupport

namespace Drune {

class DruneHS2AutoQueryExecutionContext;

// The state the handler shares with its libcurl callbacks (their user data).
class DruneResultFileDownloadHandlerContext
{
public:
    // A link with a negative number, or whose buffer cannot be made, leaves
    // the download failed before it runs (m_isLinkUsable false).
    DruneResultFileDownloadHandlerContext(DruneHS2AutoQueryExecutionContext& in_context,
                                          const apache::hive::service::cli::thrift::TSparkArrowResultLink& in_link,
                                          bool in_isAsync);
    virtual ~DruneResultFileDownloadHandlerContext();

    DruneResultFileDownloadHandlerContext(const DruneResultFileDownloadHandlerContext&) = delete;
    DruneResultFileDownloadHandlerContext& operator=(const DruneResultFileDownloadHandlerContext&) = delete;

    // Logs in_message (after the file GUID) at error level and keeps it as
    // the download's message unless one came earlier.
    void RecordError(const char* in_function, const std::string& in_message);

    // The download buffer: bytesNum zero bytes at first; after decompression
    // the decompressed bytes. Null once taken.
    std::unique_ptr<std::string> m_fileData;
    std::string m_errorMessage;
    // "File <uuid>: ", the prefix of every log line of the download.
    std::string m_fileGuid;
    DruneHS2AutoQueryExecutionContext& m_context;
    apache::hive::service::cli::thrift::TSparkArrowResultLink m_fileInfo;
    // The connection's TLS settings, copied so that the verification
    // callbacks of concurrent downloads write into records of their own.
    DriverSupport::DSSSLSettings m_sslSettings;
    // Written into the buffer by the current attempt.
    uint64_t m_numBytesDownloaded = 0;
    // Straggler emulation (test settings): stalls left and their length.
    uint32_t m_numStragglerEmulations = 0;
    uint32_t m_stragglerSleepDurationMs = 0;
    // When the current attempt began, on DruneDownloadClock's monotonic
    // clock; 0 before the first.
    uint64_t m_downloadStartTimeMs = 0;
    bool m_isLinkUsable = true;
    // The overflow check applies to received chunks.
    bool m_isSizeCheckOn;
    bool m_isError = false;
    bool m_isAsyncDownload;
    bool m_isDownloadLinkExpired = false;
    bool m_isFileDownloadedSuccessfully = false;
    bool m_isOperationCancelled = false;
    // Set by the destructor's thread while the transfer runs.
    std::atomic<bool> m_isStopDownloadRequested{false};
    bool m_isDownloadStopped = false;
    // Published before the semaphore is raised; read by waiters first.
    std::atomic<bool> m_isDownloadCompleted{false};
    bool m_isStragglerEmulation = false;
    bool m_isStraggler = false;
    bool m_isStragglerRetriesExceeded = false;
    // A waiter took the semaphore's count; under m_criticalSection.
    bool m_hasWaitedForCompletion = false;
    // Held by a waiter while it waits.
    Support::CriticalSection m_criticalSection;
    Support::Semaphore m_downloadCompletedSemaphore;
};

class DruneResultFileDownloadHandler : public Support::ITask
{
public:
    // in_context must outlive the handler; in_isAsync makes the end of Run
    // raise the semaphore that waiters wait on.
    DruneResultFileDownloadHandler(DruneHS2AutoQueryExecutionContext& in_context,
                                   const apache::hive::service::cli::thrift::TSparkArrowResultLink& in_link,
                                   bool in_isAsync);

    // Stops a transfer in progress and waits for Run to end. An asynchronous
    // handler must have been run (or given up with CompleteWithoutRunning).
    ~DruneResultFileDownloadHandler() override;

    DruneResultFileDownloadHandler(const DruneResultFileDownloadHandler&) = delete;
    DruneResultFileDownloadHandler& operator=(const DruneResultFileDownloadHandler&) = delete;

    // The whole download; once.
    void Run() override;

    // For a handler that will never run (its task could not be posted):
    // completes it without a transfer, so that nobody waits for it.
    void CompleteWithoutRunning();

    void WaitForDownloadCompletion();
    // Raises "DruneResultFileDownloadNotCompletedError" when Run has not
    // ended (a synchronous handler not yet run).
    void WaitForDownloadCompletionAndThrowIfNotCompleted();

    // The downloaded bytes, once; null afterwards. Does not look at the
    // outcome.
    std::unique_ptr<std::string> TakeFile();

    // Each waits for the end of the download first.
    bool IsDownloadLinkExpired();
    bool IsFileDownloadedSuccessfully();
    bool IsOperationCancelled();
    bool IsStragglerRetriesExceeded();

    // Without waiting.
    bool IsAsyncDownload() const { return m_context.m_isAsyncDownload; }
    std::string GetErrorMessage() const { return m_context.m_errorMessage; }
    const std::string& GetFileGuid() const { return m_context.m_fileGuid; }
    const apache::hive::service::cli::thrift::TSparkArrowResultLink& GetFileInfo() const
    {
        return m_context.m_fileInfo;
    }

    // The libcurl version and features the downloads run on, into in_log.
    static void LogCurlInfo(Support::ILogger& in_log);

    // One transfer attempt; out_httpStatus is 0 when no response arrived.
    void ExecuteCurlDownload(CURLcode& out_result, long& out_httpStatus);

private:
    void RunDownload();
    // False when the link expires within the margin (nothing is recorded).
    bool IsLinkStillValid();
    // Restarts stragglers within the query's limit; false when refused.
    bool RestartStragglers(CURLcode& io_result, long& io_httpStatus);
    // False (with the outcome set) when the response says the link expired.
    bool IsAcceptedStatus(long in_httpStatus);
    // Decompresses when the result is compressed; the size to check, or
    // false when decompression failed.
    bool PrepareFileData(uint64_t& out_size);
    void DecideVerdict(uint64_t in_size);
    void Finish();
    DriverSupport::DSCURLDebugData* GetDebugData();
    void StopDownload();

    DruneResultFileDownloadHandlerContext m_context;
    Support::CriticalSection m_debugDataCriticalSection;
    std::unique_ptr<DriverSupport::DSCURLDebugData> m_curlDebugData;
    // The names whose values m_curlDebugData masks.
    std::set<std::string> m_sensitiveHeaders;
};

} // namespace Drune
} // namespace Tavro
