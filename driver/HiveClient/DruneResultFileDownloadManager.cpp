#include "driver/HiveClient/DruneResultFileDownloadManager.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneResultFileDownloadHandler.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "DSI/OperationCanceledException.h"
#include "DriverSupport/DSLogLines.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSODBCSemantics.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/ThreadPool.h"

#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace Tavro {
namespace Drune {

using DriverSupport::DSLogLines;
using Support::CriticalSectionLock;
using Support::ErrorException;
using Support::NumberConverter;
using Support::tavro_wstring;
namespace cli = apache::hive::service::cli::thrift;

namespace {

const char* const MANAGER_LOG_CLASS = "DruneResultFileDownloadManager";
const char* const MAX_THREADS_KEY = "MaxNumResultFileDownloadThreads";
const unsigned int DEFAULT_MAX_THREADS = 80;

DSLogLines Lines(Support::ILogger& in_log, const char* in_function)
{
    DSLogLines lines(&in_log, MANAGER_LOG_CLASS, in_function, DRUNE_LOG_NAMESPACE);
    return lines;
}

DSLogLines Entered(Support::ILogger& in_log, const char* in_function)
{
    DSLogLines lines = Lines(in_log, in_function);
    lines.Entrance();
    return lines;
}

[[noreturn]] void ThrowDownloadError(const char* in_key, const std::vector<std::string>& in_parameters = {})
{
    std::vector<tavro_wstring> parameters;
    for (const std::string& parameter : in_parameters)
    {
        parameters.push_back(tavro_wstring(parameter));
    }
    TAVROTHROW(ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring(in_key), parameters));
}

// The bytes a link counts in the window; a negative size (a failed download
// anyway) counts as none.
uint64_t WindowBytes(const cli::TSparkArrowResultLink& in_link)
{
    return (in_link.bytesNum < 0) ? 0 : static_cast<uint64_t>(in_link.bytesNum);
}

// The link holds the row at in_nextRow or later ones. Written so that no
// sum of server numbers can overflow.
bool HoldsRowsFrom(int64_t in_startRowOffset, int64_t in_rowCount, int64_t in_nextRow)
{
    return in_rowCount > 0 && in_startRowOffset > in_nextRow - in_rowCount;
}

unsigned int ReadMaxThreads(DSLogLines& in_lines)
{
    const tavro_wstring key(MAX_THREADS_KEY);
    const tavro_wstring value = DriverSupport::DSProductHelper::GetDriverConfiguration(
        key, DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver());
    if (value.IsEmpty())
    {
        return DEFAULT_MAX_THREADS;
    }
    try
    {
        return NumberConverter::ConvertWStringToUInt32(value, true);
    }
    catch (ErrorException& exception)
    {
        in_lines.Debug("An error had occurred while attempting to convert the value %s passed in for the "
                       "configuration %s as an unsigned 32-bit integer. Error detail: %s",
                       value.GetAsUTF8().c_str(), MAX_THREADS_KEY,
                       DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(exception).GetAsUTF8().c_str());
    }
    catch (...)
    {
        in_lines.Debug("An unknown error had occurred while attempting to convert the value %s passed in for the "
                       "configuration %s as an unsigned 32-bit integer.",
                       value.GetAsUTF8().c_str(), MAX_THREADS_KEY);
    }
    return DEFAULT_MAX_THREADS;
}

} // namespace

DruneResultFileDownloadManager::DruneResultFileDownloadManager(Support::ILogger& in_log)
{
    Entered(in_log, "DruneResultFileDownloadManager");
}

DruneResultFileDownloadManager::~DruneResultFileDownloadManager()
{
    CriticalSectionLock lock(m_threadPoolLock);
    if (!m_threadPool.IsNull())
    {
        m_threadPool->Stop();
        while (!m_threadPool->IsStopped())
        {
            std::this_thread::yield();
        }
        m_threadPool.Attach(nullptr);
    }
}

Support::ThreadPool& DruneResultFileDownloadManager::GetThreadPool(Support::ILogger& in_log)
{
    DSLogLines lines = Entered(in_log, "GetThreadPool");
    CriticalSectionLock lock(m_threadPoolLock);
    if (m_threadPool.IsNull())
    {
        const unsigned int maxThreads = ReadMaxThreads(lines);
        lines.Debug("The maximum number of query result file download threads for the thread pool is %u.",
                    maxThreads);
        m_threadPool.Attach(new Support::ThreadPool(maxThreads));
        m_threadPool->Start();
    }
    return *m_threadPool;
}

bool DruneResultFileDownloadManager::GetNextDownloadedFile(DruneHS2AutoQueryExecutionContext& io_context,
                                                           DruneRowSetBuffer& io_buffer)
{
    DSLogLines lines = Entered(io_context.m_log, "GetNextDownloadedFile");
    DruneResultFilesDownloadContext& downloads = io_context.m_downloadContext;
    io_buffer.m_rowSetBufferStartRowIdx = 0;
    std::unique_ptr<DruneResultFileDownloadHandler> handler;
    while (!handler)
    {
        if (downloads.m_resultLinks.empty() && downloads.m_downloadHandlers.empty())
        {
            if (io_context.m_hasMoreRows)
            {
                lines.Debug("We ran out of result files to download but there are more rows to fetch fromthe "
                            "server. Telling the caller to fetch the next set of result file URLs.");
                return true;
            }
            io_buffer.m_hasRows = false;
            return false;
        }
        DownloadMoreFiles(io_context);
        handler = GetDownloadedFileContainingTheNextNeededRow(io_context);
    }
    const cli::TSparkArrowResultLink& link = handler->GetFileInfo();
    io_buffer.m_resultFile = handler->TakeFile();
    io_buffer.m_isResultFileRowSet = true;
    io_buffer.m_hasRows = true;
    io_buffer.m_rowCount = link.rowCount;
    io_buffer.m_fetchResultsResp.__isset.results = true;
    io_buffer.m_fetchResultsResp.results.startRowOffset = link.startRowOffset;
    io_buffer.m_rowSetBufferStartRowIdx = io_context.m_driverRowOffset - link.startRowOffset;
    io_buffer.NewRowSetFetched();
    return false;
}

void DruneResultFileDownloadManager::DownloadMoreFiles(DruneHS2AutoQueryExecutionContext& io_context)
{
    Entered(io_context.m_log, "DownloadMoreFiles");
    SkipUnneededResultFilesNotYetDownloaded(io_context);
    DruneResultFilesDownloadContext& downloads = io_context.m_downloadContext;
    const uint64_t window = static_cast<uint64_t>(io_context.m_settings.m_maxBytesPerFetchReq);
    while (!downloads.m_resultLinks.empty())
    {
        const uint64_t next = WindowBytes(downloads.m_resultLinks.front());
        const bool fits = downloads.m_bytesInFlight <= window && next <= window - downloads.m_bytesInFlight;
        if (!downloads.m_downloadHandlers.empty() && !fits)
        {
            break;
        }
        DownloadNextFile(io_context);
    }
}

void DruneResultFileDownloadManager::SkipUnneededResultFilesNotYetDownloaded(
    DruneHS2AutoQueryExecutionContext& io_context)
{
    DSLogLines lines = Entered(io_context.m_log, "SkipUnneededResultFilesNotYetDownloaded");
    std::vector<cli::TSparkArrowResultLink>& links = io_context.m_downloadContext.m_resultLinks;
    size_t skipped = 0;
    while (skipped < links.size())
    {
        const cli::TSparkArrowResultLink& link = links[skipped];
        if (HoldsRowsFrom(link.startRowOffset, link.rowCount, io_context.m_driverRowOffset))
        {
            break;
        }
        lines.Debug("One of the files still to be downloaded has a start row offset of %lli and contains %lli rows. "
                    "The next row we want to fetch has a start row offset of %lli. We are skipping this next file as "
                    "either the file is empty or it only contains rows that we already fetched.",
                    static_cast<long long>(link.startRowOffset), static_cast<long long>(link.rowCount),
                    static_cast<long long>(io_context.m_driverRowOffset));
        ++skipped;
    }
    links.erase(links.begin(), links.begin() + static_cast<std::ptrdiff_t>(skipped));
}

void DruneResultFileDownloadManager::DownloadNextFile(DruneHS2AutoQueryExecutionContext& io_context)
{
    DSLogLines lines = Entered(io_context.m_log, "DownloadNextFile");
    DruneResultFilesDownloadContext& downloads = io_context.m_downloadContext;
    if (downloads.m_resultLinks.empty())
    {
        return;
    }
    if (!io_context.m_settings.m_isSSL && io_context.m_settings.m_isSslRequiredForQueryResultDownload)
    {
        ThrowDownloadError("DruneResultFileDownloadSslRequiredError");
    }
    std::unique_ptr<DruneResultFileDownloadHandler> handler(
        new DruneResultFileDownloadHandler(io_context, downloads.m_resultLinks.front(),
                                           io_context.m_isAsyncResultDownload));
    const uint64_t bytes = WindowBytes(downloads.m_resultLinks.front());
    downloads.m_resultLinks.erase(downloads.m_resultLinks.begin());
    const char* guid = handler->GetFileGuid().c_str();
    if (io_context.m_isAsyncResultDownload)
    {
        lines.Debug("%sSubmitting result file download task to the thread pool to be executed asynchronously.", guid);
        if (!handler->IsAsyncDownload())
        {
            ThrowDownloadError("DruneAsyncDownloadMisconfigError", {handler->GetFileGuid()});
        }
        try
        {
            GetThreadPool(io_context.m_log).PostTask(*handler);
        }
        catch (...)
        {
            // Never queued: nobody will run it, so nobody may wait for it.
            handler->CompleteWithoutRunning();
            throw;
        }
    }
    else
    {
        lines.Debug("%sDownloading file synchronously.", guid);
        handler->Run();
    }
    const uint64_t room = std::numeric_limits<uint64_t>::max() - downloads.m_bytesInFlight;
    downloads.m_bytesInFlight += (bytes < room) ? bytes : room;
    downloads.m_downloadHandlers.push_back(std::move(handler));
}

std::unique_ptr<DruneResultFileDownloadHandler> DruneResultFileDownloadManager::
    GetDownloadedFileContainingTheNextNeededRow(DruneHS2AutoQueryExecutionContext& io_context)
{
    DSLogLines lines = Entered(io_context.m_log, "GetDownloadedFileContainingTheNextNeededRow");
    DruneResultFilesDownloadContext& downloads = io_context.m_downloadContext;
    while (!downloads.m_downloadHandlers.empty())
    {
        std::unique_ptr<DruneResultFileDownloadHandler> handler = std::move(downloads.m_downloadHandlers.front());
        downloads.m_downloadHandlers.pop_front();
        const uint64_t bytes = WindowBytes(handler->GetFileInfo());
        downloads.m_bytesInFlight -= (bytes < downloads.m_bytesInFlight) ? bytes : downloads.m_bytesInFlight;
        DownloadMoreFiles(io_context);
        if (CheckAndHandleDownloadError(*handler, io_context))
        {
            return nullptr;
        }
        const cli::TSparkArrowResultLink& link = handler->GetFileInfo();
        const char* guid = handler->GetFileGuid().c_str();
        if (HoldsRowsFrom(link.startRowOffset, link.rowCount, io_context.m_driverRowOffset))
        {
            lines.Debug("%sFound the downloaded file that contains the next row we want. The start row offset of the "
                        "next row we want is %lli.",
                        guid, static_cast<long long>(io_context.m_driverRowOffset));
            return handler;
        }
        lines.Debug("%sThe current downloaded file has a start row offset of %lli and contains %lli rows. The next "
                    "row we want to fetch has a start row offset of %lli. We are skipping this file as either the "
                    "file is empty or it only contains rows that we already fetched.",
                    guid, static_cast<long long>(link.startRowOffset), static_cast<long long>(link.rowCount),
                    static_cast<long long>(io_context.m_driverRowOffset));
    }
    return nullptr;
}

bool DruneResultFileDownloadManager::CheckAndHandleDownloadError(DruneResultFileDownloadHandler& in_handler,
                                                                 DruneHS2AutoQueryExecutionContext& io_context)
{
    DSLogLines lines = Entered(io_context.m_log, "CheckAndHandleDownloadError");
    DruneResultFilesDownloadContext& downloads = io_context.m_downloadContext;
    const cli::TSparkArrowResultLink& link = in_handler.GetFileInfo();
    const int64_t start = link.startRowOffset;
    const int64_t next = io_context.m_driverRowOffset;
    if (start <= next && in_handler.IsFileDownloadedSuccessfully())
    {
        downloads.m_numConsecutiveRetries = 0;
        return false;
    }
    downloads.DropAll();
    if (in_handler.IsOperationCancelled())
    {
        TAVROTHROW(DSI::OperationCanceledException(DRUNE_ERROR, tavro_wstring("DruneQueryCancelled")));
    }
    const std::string& guid = in_handler.GetFileGuid();
    std::string reason;
    if (start > next)
    {
        reason = guid + "The current downloaded file has a start row offset of " +
                 NumberConverter::ConvertInt64ToString(start) + " and contains " +
                 NumberConverter::ConvertInt64ToString(link.rowCount) +
                 "rows. The next row we want to fetch has a start row offset of " +
                 NumberConverter::ConvertInt64ToString(next) +
                 ". The result file does not contain the next row we want to fetch and it only contain rows that we "
                 "have not already fetched.";
    }
    else if (in_handler.IsDownloadLinkExpired())
    {
        reason = guid + "The result file URL had expired on " + NumberConverter::ConvertInt64ToString(link.expiryTime) +
                 " (Unix timestamp)";
    }
    else if (io_context.m_settings.m_isConsiderAllResultFileDownloadErrorsRetriable ||
             in_handler.IsStragglerRetriesExceeded())
    {
        reason = guid + "An error had occurred while attempting to download the result file. Since the connection "
                        "has been configured to consider all result file download as retriable errors, we will "
                        "attempt to retry the download.";
    }
    else
    {
        const std::string message = in_handler.GetErrorMessage();
        ThrowDownloadError("DruneResultFileDownloadError", {guid, message.empty() ? "Unknown Error" : message});
    }
    lines.Debug("%s", reason.c_str());
    // Below -1 is read as -1: no retries.
    const int32_t limit = io_context.m_settings.m_maxConsecutiveResultFileDownloadRetries;
    if (limit < 0)
    {
        ThrowDownloadError("DruneResultFileDownloadRetryNotAllowedError", {guid, reason});
    }
    if (downloads.m_numConsecutiveRetries > static_cast<uint64_t>(limit))
    {
        ThrowDownloadError("DruneResultFileDownloadNoMoreRetryError", {guid, reason});
    }
    io_context.m_hasMoreRows = true;
    ++downloads.m_numConsecutiveRetries;
    return true;
}

} // namespace Drune
} // namespace Tavro
