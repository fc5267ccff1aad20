// The driver-wide scheduler of cloud result-file downloads; the driver makes
// it on first use and owns it. It keeps only the thread pool that every
// connection's asynchronous downloads share; the state of one execution
// lives in its DruneResultFilesDownloadContext, touched only by the thread
// that fetches for that execution. Downloads run ahead of the reader within
// a byte window (MaxBytesPerFetchRequest) and are handed over in row order;
// a failed one drops what is queued and asks for fresh links from the next
// needed row, within the retry limit.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <memory>

namespace Tavro {
namespace Support {
class ILogger;
class ThreadPool;
} // namespace Support

namespace Drune {

class DruneHS2AutoQueryExecutionContext;
class DruneResultFileDownloadHandler;
class DruneRowSetBuffer;

class DruneResultFileDownloadManager
{
public:
    explicit DruneResultFileDownloadManager(Support::ILogger& in_log);
    // Stops the pool and waits until it has stopped.
    virtual ~DruneResultFileDownloadManager();

    DruneResultFileDownloadManager(const DruneResultFileDownloadManager&) = delete;
    DruneResultFileDownloadManager& operator=(const DruneResultFileDownloadManager&) = delete;

    // Stores the next downloaded file of the execution into io_buffer (or
    // marks the end of the result); true when no file is at hand but the
    // server has more rows: the caller fetches the next links and calls
    // again.
    bool GetNextDownloadedFile(DruneHS2AutoQueryExecutionContext& io_context, DruneRowSetBuffer& io_buffer);

    // The pool, made and started on first use with the configured number of
    // workers (MaxNumResultFileDownloadThreads, read once per process).
    Support::ThreadPool& GetThreadPool(Support::ILogger& in_log);

private:
    void DownloadMoreFiles(DruneHS2AutoQueryExecutionContext& io_context);
    void DownloadNextFile(DruneHS2AutoQueryExecutionContext& io_context);
    std::unique_ptr<DruneResultFileDownloadHandler> GetDownloadedFileContainingTheNextNeededRow(
        DruneHS2AutoQueryExecutionContext& io_context);
    void SkipUnneededResultFilesNotYetDownloaded(DruneHS2AutoQueryExecutionContext& io_context);
    // True when a retry has been decided; throws when the failure is final.
    bool CheckAndHandleDownloadError(DruneResultFileDownloadHandler& in_handler,
                                     DruneHS2AutoQueryExecutionContext& io_context);

    Support::AutoPtr<Support::ThreadPool> m_threadPool;
    // Guards the creation and the destruction of the pool.
    Support::CriticalSection m_threadPoolLock;
};

} // namespace Drune
} // namespace Tavro
