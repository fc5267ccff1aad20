/*
 * Downloads one result file over https with libcurl into a memory buffer, unpacks it when it is
 * compressed and checks its size. Run carries the whole job: link expiry test, transfer, restarts
 * of slow transfers, status test, unpacking and verdict, ending in Finish, which releases a
 * waiter. The libcurl callbacks share the handler context with Run and end a transfer through
 * their return values. The result getters wait for completion first. An async handler must reach
 * Finish once, through Run or CompleteWithoutRunning, or its waiters and its destructor block.
 */
#include "driver/HiveClient/DruneResultFileDownloadHandler.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneDownloadClock.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"

#include "DriverSupport/DSAutoTraceLogger.h"
#include "DriverSupport/DSCURLInfoHelper.h"
#include "DriverSupport/DSCURLSSLUtils.h"
#include "DriverSupport/DSCommonSSLUtils.h"
#include "DriverSupport/DSLZ4Utilities.h"
#include "DriverSupport/DSLogLines.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "ThriftExtension/TEUtils.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>

namespace Tavro {
namespace Drune {

using DriverSupport::DSLogLines;
using Support::CriticalSectionLock;
using Support::ErrorException;
using Support::NumberConverter;
using Support::tavro_wstring;
namespace cli = apache::hive::service::cli::thrift;

namespace {

const char* const HANDLER_LOG_CLASS = "DruneResultFileDownloadHandler";
const char* const CONTEXT_LOG_CLASS = "DruneResultFileDownloadHandlerContext";

DSLogLines Lines(Support::ILogger& in_log, const char* in_function, const char* in_class = HANDLER_LOG_CLASS)
{
    return DSLogLines(&in_log, in_class, in_function, DRUNE_LOG_NAMESPACE);
}

std::string EnUsText(ErrorException& in_exception)
{
    return DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(in_exception).GetAsUTF8();
}

// The overflow check applies: "1" always, "0" never, otherwise for
// uncompressed files only.
bool IsSizeCheckOn(const DruneHS2AutoQueryExecutionContext& in_context)
{
    // Evaluated once, while the handler context is built, so a handler keeps the same answer for
    // its whole life. A value such as "2" falls through to the last line: on for a plain file, off
    // for an LZ4 one.
    const std::string value = in_context.m_settings.m_isEnableCloudFetchResultFileSizeCheck.GetAsUTF8();
    if ("1" == value)
    {
        return true;
    }
    return ("0" != value) && !in_context.m_isLZ4Compressed;
}

// Judges a libcurl result: true (with the message recorded) for an error.
// Standardized TLS and receive errors give their driver texts.
bool CheckCurlError(CURLcode in_code, DruneResultFileDownloadHandlerContext& io_context)
{
    // Stays empty unless the standardized check throws, which is how the fallback texts below know
    // that they are needed.
    std::string detail;
    try
    {
        // Reports through an exception, which is caught here just for its text. The call comes
        // before the CURLE_OK test, so a text gathered for a good result is dropped.
        DriverSupport::CheckAndThrowStandardizedError(in_code, io_context.m_sslSettings,
                                                      io_context.m_context.m_log, nullptr);
    }
    catch (ErrorException& standardized)
    {
        detail = EnUsText(standardized);
    }
    if (CURLE_OK == in_code)
    {
        return false;
    }
    if (detail.empty())
    {
        const char* text = curl_easy_strerror(in_code);
        detail = (nullptr == text) ? "" : text;
    }
    if (detail.empty())
    {
        detail = "Unknown Error";
    }
    Lines(io_context.m_context.m_log, "CheckCurlError")
        .Error("%sAn error had occurred while attempting to download a result file. Error detail: %s",
               io_context.m_fileGuid.c_str(), detail.c_str());
    // The first message wins. After a cancel the progress callback has already stored the reason,
    // and libcurl's general abort text must not replace it.
    if (io_context.m_errorMessage.empty())
    {
        io_context.m_errorMessage = detail;
    }
    return true;
}

// Appends a received chunk at the write position. With the overflow check
// off a chunk that does not fit grows the buffer: a compressed file may be
// a few bytes longer than what it unpacks to, and no write may pass the end.
size_t WriteChunk(const char* in_data, size_t in_size, size_t in_count, DruneResultFileDownloadHandlerContext& io_context)
{
    // The product could wrap to a small number, and the copy would then cover less than libcurl
    // delivered. Returning 0 for a chunk that is not empty makes libcurl fail the transfer with a
    // write error.
    if (0 != in_count && in_size > std::numeric_limits<size_t>::max() / in_count)
    {
        return 0;
    }
    const size_t length = in_size * in_count;
    const uint64_t expected = static_cast<uint64_t>(io_context.m_fileInfo.bytesNum);
    // Held at 0 once the expected size is reached, since the unsigned subtraction would wrap
    // beyond it. With 100 bytes expected, 90 received and a chunk of 20, the room is 10: with the
    // check on the transfer ends, with it off the buffer grows to 110.
    const uint64_t room = (expected > io_context.m_numBytesDownloaded) ? expected - io_context.m_numBytesDownloaded : 0;
    if (length > room && io_context.m_isSizeCheckOn)
    {
        io_context.m_isError = true;
        io_context.RecordError("WriteResponseToString",
                               "The number of bytes received for the result file had exceeded the expected file size "
                               "of " +
                                   NumberConverter::ConvertUInt64ToString(expected) + " bytes.");
        Lines(io_context.m_context.m_log, "WriteResponseToString")
            .Debug("%sStopping the result file download process.", io_context.m_fileGuid.c_str());
        return 0;
    }
    std::string& buffer = *io_context.m_fileData;
    const uint64_t end = io_context.m_numBytesDownloaded + length;
    // The context constructor sized the buffer to bytesNum, so it grows only for bytes beyond
    // that. A failed allocation has to be caught here, because a C++ exception must not travel
    // through libcurl's C frames.
    try
    {
        if (end > buffer.size())
        {
            buffer.resize(static_cast<size_t>(end));
        }
    }
    catch (const std::exception&)
    {
        io_context.m_isError = true;
        io_context.RecordError("WriteResponseToString", "The result file buffer could not be enlarged to " +
                                                            NumberConverter::ConvertUInt64ToString(end) + " bytes.");
        return 0;
    }
    // Copies to the running count instead of appending, because the buffer already has its full
    // size. A restart sets the count back to 0 and so overwrites the abandoned bytes in place.
    std::memcpy(&buffer[static_cast<size_t>(io_context.m_numBytesDownloaded)], in_data, length);
    // This count, not the size of the buffer, tells how much data has arrived.
    io_context.m_numBytesDownloaded = end;
    return length;
}

// libcurl hands back the CURLOPT_WRITEDATA pointer as in_context, so that pointer must be the
// handler context and must stay valid for the whole transfer.
extern "C" size_t WriteResponseToString(char* in_data, size_t in_size, size_t in_count, void* in_context)
{
    return WriteChunk(in_data, in_size, in_count, *static_cast<DruneResultFileDownloadHandlerContext*>(in_context));
}

// The test hook: the first chunks of an emulating handler arrive late.
extern "C" size_t WriteResponseToStringStragglerEmulation(char* in_data, size_t in_size, size_t in_count,
                                                          void* in_context)
{
    DruneResultFileDownloadHandlerContext& context = *static_cast<DruneResultFileDownloadHandlerContext*>(in_context);
    if (0 < context.m_numStragglerEmulations)
    {
        Lines(context.m_context.m_log, "WriteResponseToStringStragglerEmulation")
            .Trace("%sThe number of remaining straggler emulation is %u. Will emulate straggling by going to sleep "
                   "for %u milliseconds.",
                   context.m_fileGuid.c_str(), context.m_numStragglerEmulations, context.m_stragglerSleepDurationMs);
        // A restart does not refill this count, so the delays run out. With 3 emulations of 2000
        // ms, three chunks come two seconds late each, whichever attempt they fall in, and the
        // fourth is written at once.
        --context.m_numStragglerEmulations;
        std::this_thread::sleep_for(std::chrono::milliseconds(context.m_stragglerSleepDurationMs));
    }
    return WriteChunk(in_data, in_size, in_count, context);
}

// libcurl calls this repeatedly during a transfer, and a return of 1 aborts it with
// CURLE_ABORTED_BY_CALLBACK. The flag set before each such return tells the handler why. Cancel
// and stop are tested before slowness, so that a transfer nobody wants any more is not restarted
// as a straggler.
extern "C" int CurlProgressCallback(void* in_context, curl_off_t in_totalToDownload, curl_off_t in_downloadedNow,
                                    curl_off_t /* in_totalToUpload */, curl_off_t /* in_uploadedNow */)
{
    DruneResultFileDownloadHandlerContext& context = *static_cast<DruneResultFileDownloadHandlerContext*>(in_context);
    DSLogLines lines = Lines(context.m_context.m_log, "CurlProgressCallback");
    const char* guid = context.m_fileGuid.c_str();
    lines.Trace("%sResult File Download Progress: Total Bytes to download: %lli, Bytes downloaded so far: %lli", guid,
                static_cast<long long>(in_totalToDownload), static_cast<long long>(in_downloadedNow));
    if (context.m_context.m_cancelFlag->load())
    {
        context.m_isOperationCancelled = true;
        if (context.m_errorMessage.empty())
        {
            context.m_errorMessage = context.m_fileGuid + "The query had been cancelled.";
        }
        lines.Debug("%sThe query had been cancelled. Stopping the result file download process.", guid);
        return 1;
    }
    if (context.m_isStopDownloadRequested)
    {
        // Separate from the request flag: this one records that a running transfer was really cut
        // short, and DecideVerdict reads it.
        context.m_isDownloadStopped = true;
        lines.Debug("%sA call to the DruneResultFileDownloadHandler::StopDownload() function was made to stop the "
                    "download process. Stopping the result file download process.",
                    guid);
        return 1;
    }
    // libcurl gives a total of 0 as long as the size is unknown, and the link's bytesNum stands in
    // for it. For an LZ4 file that is the unpacked size, so it is an estimate.
    const int64_t predicted = (0 == in_totalToDownload) ? context.m_fileInfo.bytesNum
                                                        : static_cast<int64_t>(in_totalToDownload);
    lines.Debug("%sThe predicted total download size: %lld", guid, static_cast<long long>(predicted));
    // The setting is tested first, so with mitigation off the manager is not asked at all.
    if (context.m_context.m_settings.m_isEnableStragglerDownloadMitigation &&
        context.m_context.m_stragglerManager.CheckIfStraggler(context.m_fileGuid, context.m_downloadStartTimeMs,
                                                              predicted))
    {
        lines.Debug("%sA call to the DruneStragglerManager::CheckIfStraggler function was made and this handler is "
                    "a straggler. Stopping the current download.",
                    guid);
        // RestartStragglers looks at this flag after the abort and starts the transfer again.
        context.m_isStraggler = true;
        return 1;
    }
    return 0;
}

// Why a link cannot be downloaded at all, or empty when it can.
std::string CheckLinkNumbers(const cli::TSparkArrowResultLink& in_link)
{
    // The fields are signed, but bytesNum is later cast to unsigned sizes, where -1 would become
    // the largest value of the type. Zero is accepted. The first negative field in this order is
    // the one named in the message.
    const std::pair<const char*, int64_t> fields[] = {
        {"bytesNum", in_link.bytesNum}, {"rowCount", in_link.rowCount}, {"startRowOffset", in_link.startRowOffset}};
    for (const auto& field : fields)
    {
        if (field.second < 0)
        {
            return std::string("The result file link has a negative ") + field.first + " of " +
                   NumberConverter::ConvertInt64ToString(field.second) + ".";
        }
    }
    return std::string();
}

// Lets a unique_ptr release the easy handle on each way out of ExecuteCurlDownload, early returns
// included.
struct CurlEasyCleanup
{
    void operator()(CURL* in_handle) const { curl_easy_cleanup(in_handle); }
};

} // namespace

// An unusable link does not throw here. It leaves m_isLinkUsable false with an error recorded, and
// RunDownload then returns before any transfer. The GUID text already ends in a colon and a space,
// so it can be put straight in front of log lines and messages.
DruneResultFileDownloadHandlerContext::DruneResultFileDownloadHandlerContext(
    DruneHS2AutoQueryExecutionContext& in_context, const cli::TSparkArrowResultLink& in_link, bool in_isAsync)
    : m_fileData(new std::string()),
      m_fileGuid("File " + ThriftExtension::TEUtils::NewUuid() + ": "),
      m_context(in_context),
      m_fileInfo(in_link),
      m_sslSettings(in_context.m_settings),
      m_isSizeCheckOn(IsSizeCheckOn(in_context)),
      m_isAsyncDownload(in_isAsync)
{
    DSLogLines lines = Lines(m_context.m_log, "DruneResultFileDownloadHandlerContext", CONTEXT_LOG_CLASS);
    lines.Entrance();
    lines.Trace("%sFile GUID assigned. File info: expiryTime=%lli, startRowOffset=%lli, rowCount=%lli, bytesNum=%lli",
                m_fileGuid.c_str(), static_cast<long long>(m_fileInfo.expiryTime),
                static_cast<long long>(m_fileInfo.startRowOffset), static_cast<long long>(m_fileInfo.rowCount),
                static_cast<long long>(m_fileInfo.bytesNum));
    const std::string unusable = CheckLinkNumbers(m_fileInfo);
    if (!unusable.empty())
    {
        m_isLinkUsable = false;
        m_isError = true;
        RecordError("DruneResultFileDownloadHandlerContext", unusable);
    }
    else
    {
        try
        {
            // Takes the full size up front, so that chunks are copied in without repeated
            // reallocation. A size that the string cannot hold throws and becomes a recorded
            // error.
            m_fileData->resize(static_cast<size_t>(m_fileInfo.bytesNum));
        }
        catch (const std::exception&)
        {
            m_isLinkUsable = false;
            m_isError = true;
            RecordError("DruneResultFileDownloadHandlerContext",
                        "No buffer of " + NumberConverter::ConvertInt64ToString(m_fileInfo.bytesNum) +
                            " bytes could be allocated for the result file.");
        }
    }
    DruneCloudFetchTestSettings& test = m_context.m_settings.m_cloudFetchTestSettings;
    if (test.m_enableStragglerDownloadEmulation)
    {
        // The counter lives in the settings, outside the handler, so the test and the decrement
        // stay together under the lock. With m_numStragglers at 2, the first two handlers to get
        // here emulate slowness and the third does not.
        Support::OptionalCriticalSectionLock lock(test.m_criticalSection);
        if (0 < test.m_numStragglers)
        {
            m_isStragglerEmulation = true;
            m_numStragglerEmulations = test.m_numEmulationPerStraggler;
            m_stragglerSleepDurationMs = test.m_stragglerSleepDurationMs;
            --test.m_numStragglers;
        }
    }
}

DruneResultFileDownloadHandlerContext::~DruneResultFileDownloadHandlerContext() = default;

// Logs each message but stores only the first, as later failures tend to be consequences of it. It
// does not touch m_isError, so callers set that themselves.
void DruneResultFileDownloadHandlerContext::RecordError(const char* in_function, const std::string& in_message)
{
    Lines(m_context.m_log, in_function).Error("%s%s", m_fileGuid.c_str(), in_message.c_str());
    if (m_errorMessage.empty())
    {
        m_errorMessage = m_fileGuid + in_message;
    }
}

DruneResultFileDownloadHandler::DruneResultFileDownloadHandler(DruneHS2AutoQueryExecutionContext& in_context,
                                                               const cli::TSparkArrowResultLink& in_link,
                                                               bool in_isAsync)
    : m_context(in_context, in_link, in_isAsync)
{
    Lines(m_context.m_context.m_log, "DruneResultFileDownloadHandler").Entrance();
    // GetDebugData passes the address of this set to the curl debug data, so the names have to be
    // in place before the first transfer.
    m_sensitiveHeaders.insert("Proxy-Authorization");
}

// Run may be working on the members in another thread, so the destructor of an async handler
// blocks until Run has finished with them.
DruneResultFileDownloadHandler::~DruneResultFileDownloadHandler()
{
    StopDownload();
}

// Raising the flag does not end anything by itself: the progress callback sees it and aborts the
// transfer. The wait covers the time until then, and also the case of a handler whose Run has not
// started yet.
void DruneResultFileDownloadHandler::StopDownload()
{
    Lines(m_context.m_context.m_log, "StopDownload").Entrance();
    m_context.m_isStopDownloadRequested = true;
    WaitForDownloadCompletion();
}

void DruneResultFileDownloadHandler::LogCurlInfo(Support::ILogger& in_log)
{
    DriverSupport::DSCURLInfoHelper::LogCURLVersionInfo(in_log);
}

// Takes the place of Run for a handler whose task will not be executed, so that its waiters are
// released and see a failure. Calling it in addition to Run would give the semaphore a second
// count.
void DruneResultFileDownloadHandler::CompleteWithoutRunning()
{
    m_context.m_isError = true;
    Finish();
}

void DruneResultFileDownloadHandler::Finish()
{
    // Read before the completion flag goes up, so that nothing but the semaphore is touched after
    // it.
    const bool isAsync = m_context.m_isAsyncDownload;
    m_context.m_isDownloadCompleted = true;
    // The last touch of the handler: the waiter deletes it once it has the
    // count.
    if (isAsync)
    {
        m_context.m_downloadCompletedSemaphore.Up();
    }
}

void DruneResultFileDownloadHandler::WaitForDownloadCompletion()
{
    // Finish gives no count for a synchronous handler, so a Down here would block for good.
    if (!m_context.m_isAsyncDownload)
    {
        return;
    }
    // The first waiter always takes the one count, even when the flag is
    // already set: Run may still be inside Up until then. Later waiters
    // queue on the section and find the count taken.
    CriticalSectionLock lock(m_context.m_criticalSection);
    if (!m_context.m_hasWaitedForCompletion)
    {
        m_context.m_downloadCompletedSemaphore.Down();
        m_context.m_hasWaitedForCompletion = true;
    }
}

// For an async handler the wait itself brings completion. The throw is for a synchronous one that
// is asked for its result before Run, since the wait lets that through at once.
void DruneResultFileDownloadHandler::WaitForDownloadCompletionAndThrowIfNotCompleted()
{
    WaitForDownloadCompletion();
    if (!m_context.m_isDownloadCompleted)
    {
        TAVROTHROW(ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                  tavro_wstring("DruneResultFileDownloadNotCompletedError"),
                                  std::vector<tavro_wstring>{tavro_wstring(m_context.m_fileGuid)}));
    }
}

// Moves the buffer to the caller and leaves m_fileData null, so a second call returns null and no
// further download may follow. The verdict is not looked at: a failed download hands over its
// buffer as well.
std::unique_ptr<std::string> DruneResultFileDownloadHandler::TakeFile()
{
    WaitForDownloadCompletionAndThrowIfNotCompleted();
    return std::move(m_context.m_fileData);
}

bool DruneResultFileDownloadHandler::IsDownloadLinkExpired()
{
    WaitForDownloadCompletionAndThrowIfNotCompleted();
    return m_context.m_isDownloadLinkExpired;
}

bool DruneResultFileDownloadHandler::IsFileDownloadedSuccessfully()
{
    WaitForDownloadCompletionAndThrowIfNotCompleted();
    return m_context.m_isFileDownloadedSuccessfully;
}

bool DruneResultFileDownloadHandler::IsOperationCancelled()
{
    WaitForDownloadCompletionAndThrowIfNotCompleted();
    return m_context.m_isOperationCancelled;
}

// Becomes true only when the synchronous fallback is enabled too. Without it, passing the restart
// limit shows as a plain error.
bool DruneResultFileDownloadHandler::IsStragglerRetriesExceeded()
{
    WaitForDownloadCompletionAndThrowIfNotCompleted();
    return m_context.m_isStragglerRetriesExceeded;
}

// Finish stands after the try block, so a failed download reaches it as well. If it were skipped,
// an async waiter would stay blocked.
void DruneResultFileDownloadHandler::Run()
{
    try
    {
        RunDownload();
    }
    catch (...)
    {
        // Recorded inside; nothing leaves a task.
        m_context.m_isError = true;
    }
    Finish();
}

// Each early return here means failure, because DecideVerdict at the end is the only place that
// sets m_isFileDownloadedSuccessfully to true.
void DruneResultFileDownloadHandler::RunDownload()
{
    Support::ILogger& log = m_context.m_context.m_log;
    DSLogLines lines = Lines(log, "Run");
    lines.Entrance();
    lines.Trace("%sResult file download begin.", m_context.m_fileGuid.c_str());
    DriverSupport::DSAutoTraceLogger finished(&log, m_context.m_fileGuid + "Result file download finished.");
    if (!m_context.m_isLinkUsable || !IsLinkStillValid())
    {
        return;
    }
    try
    {
        CURLcode result = CURLE_OK;
        long httpStatus = 0;
        ExecuteCurlDownload(result, httpStatus);
        // False means that the restart limit was passed. The error is recorded by then, and the
        // result of the aborted attempt is of no further interest.
        if (!RestartStragglers(result, httpStatus))
        {
            return;
        }
        lines.Debug("%sHTTP response code: %li", m_context.m_fileGuid.c_str(), httpStatus);
        // The transfer's own result first: without a response (refused
        // connection, unknown host, refused scheme) the status says nothing
        // about the link.
        if (CheckCurlError(result, m_context) || !IsAcceptedStatus(httpStatus))
        {
            return;
        }
        uint64_t size = 0;
        if (PrepareFileData(size))
        {
            DecideVerdict(size);
        }
    }
    catch (...)
    {
        // Set before RecordError, which builds strings and could throw itself.
        m_context.m_isError = true;
        m_context.RecordError("Run", "An unknown error had occurred while attempting to download a result file.");
    }
}

// Spares a transfer on a link that is already expired or about to expire. When the test itself
// fails, for example because reading the time throws, the failure is logged and the link counts as
// valid, which leaves the decision to the server's answer.
bool DruneResultFileDownloadHandler::IsLinkStillValid()
{
    const DruneSettings& settings = m_context.m_context.m_settings;
    if (!settings.m_checkResultFileLinkExpiry)
    {
        return true;
    }
    DSLogLines lines = Lines(m_context.m_context.m_log, "Run");
    const char* guid = m_context.m_fileGuid.c_str();
    try
    {
        const uint64_t now = DruneDownloadClock::Get().EpochMilliseconds();
        const int64_t expiry = m_context.m_fileInfo.expiryTime;
        lines.Debug("%sThe current time in number of millisecond since EPOCH (UTC) is %llu.", guid,
                    static_cast<unsigned long long>(now));
        lines.Debug("%sThe result file URL link expiry time in number of millisecond since EPOCH  (UTC) is %lli.",
                    guid, static_cast<long long>(expiry));
        lines.Debug("%sThe result file URL link expiry buffer in number of seconds is %u.", guid,
                    settings.m_resultFileLinkExpiryBuffer);
        if (expiry < 0)
        {
            // Kept as the server's protocol has it: never expires.
            lines.Debug("%sInvalid result file URL link expiry. It's a negative value.", guid);
            return true;
        }
        const uint64_t expiryMs = static_cast<uint64_t>(expiry);
        // The first comparison keeps the unsigned subtraction from wrapping. The rest counts whole
        // seconds: with 60500 ms left the quotient is 60, so a buffer of 60 still accepts the link
        // and a buffer of 61 reports it as expired.
        if (expiryMs <= now || (expiryMs - now) / 1000 < settings.m_resultFileLinkExpiryBuffer)
        {
            lines.Debug("%sResult file URL link expired.", guid);
            m_context.m_isError = true;
            m_context.m_isDownloadLinkExpired = true;
            return false;
        }
    }
    catch (ErrorException& exception)
    {
        lines.Warning("%sAn error had occurred while attempting to check the expiry time of the result  file URL "
                      "link. Error Detail: %s",
                      guid, EnUsText(exception).c_str());
    }
    catch (...)
    {
        lines.Error("%sAn unknown error had occurred while attempting to check the expiry time of the  result file "
                    "URL link.",
                    guid);
    }
    return true;
}

// Repeats the transfer as long as the progress callback marks it as a straggler. On true, the two
// arguments hold the outcome of the last attempt. On false, the limit for the query was passed and
// the error is recorded.
bool DruneResultFileDownloadHandler::RestartStragglers(CURLcode& io_result, long& io_httpStatus)
{
    DruneHS2AutoQueryExecutionContext& execution = m_context.m_context;
    while (m_context.m_isStraggler)
    {
        // Clears what the aborted attempt left behind. An old byte count would place the new data
        // behind the old, an old message would hide a later one, and a flag left set would repeat
        // the loop after a good transfer.
        m_context.m_isStraggler = false;
        m_context.m_isError = false;
        m_context.m_errorMessage.clear();
        m_context.m_numBytesDownloaded = 0;
        uint64_t restarts = 0;
        {
            // The restart count belongs to the query execution, not to this handler, so it is read
            // and raised under the execution's lock. The lock ends with this block, before the
            // transfer, so that it is not held for a whole download.
            CriticalSectionLock lock(execution.m_criticalSection);
            restarts = execution.m_stragglerRestartCount;
            Lines(execution.m_log, "Run")
                .Debug("%sThe query has been marked as a straggler. Total straggler retries count: %llu",
                       m_context.m_fileGuid.c_str(), static_cast<unsigned long long>(restarts));
            execution.m_stragglerRestartCount = restarts + 1;
            if (restarts > execution.m_settings.m_maximumStragglersPerQuery)
            {
                m_context.RecordError("Run", "The maximum straggler reattempts has been exceeded.");
                m_context.m_isError = true;
                if (execution.m_settings.m_isEnableSynchronousDownloadFallback)
                {
                    // Changes the execution, not just this handler: async download is switched off
                    // there, while the flag on the handler tells the reader that slowness was the
                    // cause of the failure.
                    execution.m_isAsyncResultDownload = false;
                    m_context.m_isStragglerRetriesExceeded = true;
                }
                return false;
            }
        }
        // The callback may set m_isStraggler again during this call, which the loop condition then
        // sees.
        ExecuteCurlDownload(io_result, io_httpStatus);
    }
    return true;
}

bool DruneResultFileDownloadHandler::IsAcceptedStatus(long in_httpStatus)
{
    const std::set<uint16_t>& expiryCodes = m_context.m_context.m_settings.m_resultFileUrlExpiryHttpCodes;
    // Without configured codes, anything but 200 counts as expired. With codes, only those do:
    // given {403}, a 403 is reported as expired, while a 500 passes here and its body goes on to
    // the unpacking and size checks.
    const bool expired = expiryCodes.empty()
                             ? (200 != in_httpStatus)
                             : (0 != expiryCodes.count(static_cast<uint16_t>(in_httpStatus)));
    if (!expired)
    {
        return true;
    }
    m_context.RecordError("Run", "The result file URL had expired.");
    m_context.m_isError = true;
    m_context.m_isDownloadLinkExpired = true;
    return false;
}

bool DruneResultFileDownloadHandler::PrepareFileData(uint64_t& out_size)
{
    // For a plain file the usable size is what arrived, so a short file is found by the comparison
    // in DecideVerdict.
    out_size = m_context.m_numBytesDownloaded;
    if (!m_context.m_context.m_isLZ4Compressed)
    {
        return true;
    }
    Support::ILogger& log = m_context.m_context.m_log;
    Lines(log, "Run").Trace("%sDecompressing result file.", m_context.m_fileGuid.c_str());
    try
    {
        // For a compressed link bytesNum is the unpacked size. The number of packed bytes is
        // passed separately, because the buffer was sized to bytesNum and may be longer than the
        // data received.
        const uint64_t expected = static_cast<uint64_t>(m_context.m_fileInfo.bytesNum);
        DriverSupport::DSLZ4FDcompress(&log, *m_context.m_fileData,
                                       static_cast<size_t>(m_context.m_numBytesDownloaded), expected,
                                       m_context.m_fileGuid);
        // The size comparison in DecideVerdict therefore holds for an unpacked file, and a failure
        // to unpack has to show as an exception from the call above.
        out_size = expected;
        return true;
    }
    catch (ErrorException& exception)
    {
        m_context.RecordError("Run", "An error had occurred while attempting to decompress a result file. Error "
                                     "Detail: " +
                                         EnUsText(exception));
    }
    catch (...)
    {
        m_context.RecordError("Run", "An unknown error had occurred while attempting to decompress a result file. ");
    }
    m_context.m_isError = true;
    return false;
}

void DruneResultFileDownloadHandler::DecideVerdict(uint64_t in_size)
{
    // These flags outrank the size: a buffer of the right length does not count as a success once
    // an error, an expiry, a cancel or a stop has been noted.
    if (m_context.m_isError || m_context.m_isDownloadLinkExpired || m_context.m_isOperationCancelled ||
        m_context.m_isDownloadStopped)
    {
        m_context.m_isFileDownloadedSuccessfully = false;
        return;
    }
    const uint64_t expected = static_cast<uint64_t>(m_context.m_fileInfo.bytesNum);
    // Only an exact match will do. With 100 bytes expected, 99 fail, and so do 101, which
    // WriteChunk lets through when the overflow check is off.
    if (in_size == expected)
    {
        m_context.m_isFileDownloadedSuccessfully = true;
        if (m_context.m_context.m_settings.m_isEnableStragglerDownloadMitigation)
        {
            // Passes the bytes received, not in_size. For an LZ4 file this is the packed size,
            // which is what the transfer time belongs to.
            m_context.m_context.m_stragglerManager.DownloadCompleted(
                m_context.m_fileGuid, m_context.m_downloadStartTimeMs, m_context.m_numBytesDownloaded);
        }
        return;
    }
    m_context.RecordError("Run", "The downloaded result file has " + NumberConverter::ConvertUInt64ToString(in_size) +
                                     " bytes which is different than the expected file size of " +
                                     NumberConverter::ConvertUInt64ToString(expected) + " bytes.");
    m_context.m_isError = true;
}

DriverSupport::DSCURLDebugData* DruneResultFileDownloadHandler::GetDebugData()
{
    CriticalSectionLock lock(m_debugDataCriticalSection);
    // Built on first use and kept for later attempts. The handler owns the object, so the returned
    // pointer is good for as long as the handler lives.
    if (!m_curlDebugData)
    {
        m_curlDebugData.reset(
            new DriverSupport::DSCURLDebugData{&m_context.m_context.m_log, &m_sensitiveHeaders, false, true});
    }
    return m_curlDebugData.get();
}

// Makes one attempt with a new easy handle, so that no option or connection state of an aborted
// attempt carries over. Curl failures come back in out_result, and out_httpStatus stays 0 when no
// response was received.
void DruneResultFileDownloadHandler::ExecuteCurlDownload(CURLcode& out_result, long& out_httpStatus)
{
    Lines(m_context.m_context.m_log, "ExecuteCurlDownload").Entrance();
    out_httpStatus = 0;
    std::unique_ptr<CURL, CurlEasyCleanup> curl(curl_easy_init());
    if (!curl)
    {
        out_result = CURLE_FAILED_INIT;
        return;
    }
    const DruneSettings& settings = m_context.m_context.m_settings;
    // The handler's own member, not a local copy: its address goes to SslCtx_Callback and has to
    // remain valid during the transfer.
    DriverSupport::DSSSLSettings& ssl = m_context.m_sslSettings;
    // Each option's failure ends the attempt with its code.
    out_result = CURLE_OK;
    // After the first failure the remaining calls do nothing, so the code of that failure is kept.
    // curl_easy_setopt is variadic and converts nothing, so each value must already have the exact
    // type, which is why the calls use 1L and casts to long.
    auto set = [&](CURLoption in_option, auto in_value) {
        if (CURLE_OK == out_result)
        {
            out_result = curl_easy_setopt(curl.get(), in_option, in_value);
        }
    };
    // Links come from the server: only https, so that no link reads a local
    // file or speaks another protocol to an inner host; redirects are not
    // followed, and would be https only too.
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    if (ssl.m_isSSL)
    {
        set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1));
        set(CURLOPT_SSL_CTX_FUNCTION, &DriverSupport::SslCtx_Callback);
        set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&ssl));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        // A file only when one is configured or lies beside the driver.
        // Otherwise the system store as OpenSSL knows it (SslCtx_Callback
        // adds it), not the bundle path libcurl was built with, which a
        // system without the CA package lacks.
        if (DriverSupport::DSCommonSSLUtils::UsesSystemTrustStore(ssl))
        {
            set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
            set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        }
        else
        {
            set(CURLOPT_CAINFO, ssl.m_trustedCerts.c_str());
        }
        set(CURLOPT_SSL_VERIFYHOST, ssl.m_allowHostNameCNMismatch ? 0L : 2L);
    }
    const DriverSupport::DSHttpProxySettings& proxy = settings.m_httpProxySettings;
    if (proxy.m_useProxy)
    {
        set(CURLOPT_PROXY, proxy.m_host.c_str());
        set(CURLOPT_PROXYPORT, static_cast<long>(proxy.m_port));
        // The user name and the password go in as separate options, so a colon in the user name
        // needs no escaping, as it would in a joined string.
        if (!proxy.m_user.empty())
        {
            set(CURLOPT_PROXYUSERNAME, proxy.m_user.c_str());
        }
        if (!proxy.m_password.empty())
        {
            set(CURLOPT_PROXYPASSWORD, proxy.m_password.c_str());
        }
    }
    if (settings.m_isEnableCurlDebugLogging)
    {
        // Fetched before the options are set, because libcurl keeps the bare pointer and passes it
        // to the debug callback during the transfer.
        DriverSupport::DSCURLDebugData* debugData = GetDebugData();
        set(CURLOPT_DEBUGFUNCTION, &DriverSupport::DSCURLDebugCallback);
        set(CURLOPT_DEBUGDATA, static_cast<void*>(debugData));
        set(CURLOPT_VERBOSE, 1L);
    }
    set(CURLOPT_WRITEFUNCTION,
        m_context.m_isStragglerEmulation ? &WriteResponseToStringStragglerEmulation : &WriteResponseToString);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&m_context));
    set(CURLOPT_XFERINFOFUNCTION, &CurlProgressCallback);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&m_context));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_URL, m_context.m_fileInfo.fileLink.c_str());
    set(CURLOPT_HTTPGET, 1L);
    // No transfer starts when an option was refused, since it would then run without, for
    // instance, the protocol limit or the certificate settings.
    if (CURLE_OK != out_result)
    {
        return;
    }
    // Taken right before each transfer, so that a restarted attempt is timed afresh and the setup
    // is not counted. The reading is monotonic, unlike the epoch time used for link expiry, so a
    // change of the system clock does not distort the measured duration.
    m_context.m_downloadStartTimeMs = DruneDownloadClock::Get().MonotonicMilliseconds();
    out_result = curl_easy_perform(curl.get());
    const CURLcode info = curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &out_httpStatus);
    // The transfer's own error has priority. A failed status query matters only after a good
    // transfer, where the status would otherwise be judged without having been read.
    if (CURLE_OK == out_result && CURLE_OK != info)
    {
        out_result = info;
    }
}

} // namespace Drune
} // namespace Tavro
