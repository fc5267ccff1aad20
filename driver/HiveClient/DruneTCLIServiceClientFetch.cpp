// Fetching row sets: the next page of an executed statement into a row-set
// buffer, with the resume after a lost connection or an HTTP retry, and the
// failures recorded in the buffer for the reading thread.
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneDriver.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneDataRetrieverFactory.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneResultFileDownloadManager.h"
#include "driver/HiveClient/DruneRetryExceptions.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIDriverSingleton.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/SQLState.h"
#include "ThriftExtension/TEOAuthTokenExpiredException.h"
#include "ThriftExtension/TSasl.h"

#include <cinttypes>
#include <exception>
#include <utility>
#include <cstdlib>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransportException;
using Support::tavro_wstring;

namespace {

// The request as it goes to the server: a context's own fetch request takes
// the execution's handle only then.
cli::TFetchResultsReq& ToSend(cli::TFetchResultsReq& io_request, DruneHS2AutoQueryExecutionContext* io_context)
{
    return (nullptr != io_context && &io_request == &io_context->m_fetchReq) ? io_context->FetchRequest() : io_request;
}

const char CLASS_NAME[] = "FOTCLIServiceClient";

bool IsSparkProtocol(cli::TProtocolVersion::type in_version)
{
    return in_version >= cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V1;
}

bool IsFailure(const cli::TStatus& in_status)
{
    return in_status.statusCode >= cli::TStatusCode::STILL_EXECUTING_STATUS;
}

// A failure recorded for the reading thread to raise.
bool HasFetchFailure(const DruneRowSetBuffer& in_buffer)
{
    return in_buffer.m_driverFetchError || in_buffer.m_isSaslBufferSizeExceeded || in_buffer.m_isUnknownFetchError ||
           in_buffer.m_isFetchTransportError || in_buffer.m_isOAuthTokenExpired ||
           IsFailure(in_buffer.m_fetchResultsResp.status);
}

void SetFetchErrorStatus(cli::TStatus& io_status, const char* in_message)
{
    io_status.statusCode = cli::TStatusCode::ERROR_STATUS;
    io_status.__set_errorMessage(in_message);
    io_status.__set_sqlState("HY000");
}

// Sets the offset a resume step asks for, and clears it again.
class ResumeOffsetScope
{
public:
    ResumeOffsetScope(int64_t& io_offset, int64_t in_value) : m_offset(io_offset) { m_offset = in_value; }
    ~ResumeOffsetScope() { m_offset = -1; }
    ResumeOffsetScope(const ResumeOffsetScope&) = delete;
    ResumeOffsetScope& operator=(const ResumeOffsetScope&) = delete;

private:
    int64_t& m_offset;
};

// A result without columns needs neither retrievers nor its metadata (a
// failed system-table query has none).
bool HasNoColumns(const DruneQueryExecutionContext& in_context)
{
    return in_context.m_currentRowContext.IsNull() || in_context.m_currentRowContext->m_columnSqlTypes.empty();
}

std::string EnUSMessage(Support::ErrorException& in_error)
{
    return DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(in_error).GetAsUTF8();
}

void LogFailedFetchReply(Support::ILogger& in_log, const apache::thrift::TException& in_error)
{
    in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchNRowsWithConnRetry",
                      "FetchResults was answered with an error instead of a row set: %s", in_error.what());
}

// A failed fetch that is tried again: an exception the server sent as its
// reply, or a reply the driver refused.
bool IsRetriedFetchFailure(const apache::thrift::TException& in_error)
{
    return nullptr != dynamic_cast<const apache::thrift::TApplicationException*>(&in_error) ||
           ClientErrors::IsRefusedReply(in_error);
}

// The error a fetch reports for the server's exception reply; none for a
// reply the driver refused, which is a fault of the connection.
std::exception_ptr ServerExceptionOf(const apache::thrift::TException& in_error)
{
    const auto* reply = dynamic_cast<const apache::thrift::TApplicationException*>(&in_error);
    if (nullptr == reply || ClientErrors::IsRefusedReply(in_error))
    {
        return nullptr;
    }
    return std::make_exception_ptr(ClientErrors::ServerExceptionReplyError(*reply));
}

// The server's answer for an operation it does not know (closed, or gone
// with its session).
bool IsUnknownOperation(const cli::TStatus& in_status)
{
    return IsFailure(in_status) && std::string::npos != in_status.errorMessage.find("Invalid OperationHandle");
}

bool IsUnknownSession(const cli::TStatus& in_status)
{
    return IsFailure(in_status) && std::string::npos != in_status.errorMessage.find("Invalid SessionHandle");
}

} // namespace

void DruneTCLIServiceClient::InitializeFetchResultsReq(cli::TFetchResultsReq& out_request,
                                                       const cli::TOperationHandle& in_handle)
{
    out_request = cli::TFetchResultsReq();
    out_request.operationHandle = in_handle;
    out_request.orientation = cli::TFetchOrientation::FETCH_NEXT;
    out_request.maxRows = m_settings->m_rowsFetchedPerBlock;
    if (m_settings->m_enableArrow)
    {
        out_request.__set_maxBytes(m_settings->m_maxBytesPerFetchReq);
    }
}

bool DruneTCLIServiceClient::FetchNext(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchNext");
    DruneHS2AutoQueryExecutionContext& context = AsHS2AutoContext(io_context);
    if (!context.m_hasExecuted || context.m_cancelFlag->load())
    {
        io_buffer.m_hasRows = false;
        return false;
    }
    if (!context.m_resultSetMetadataResp.IsNull())
    {
        io_buffer.SetHS2ResultSetColsMetadata(&context.m_resultSetMetadataResp->schema.columns);
    }
    {
        // The column retrievers alone read a query's pages (the system
        // environment's excepted): their text may come packed, one buffer
        // per column.
        const Thrift::PackedCells::Scope packed(!context.m_isSysEnvTableQuery);
        FetchNRowsWithConnRetry(io_buffer, context);
    }
    const cli::TFetchResultsResp& reply = io_buffer.m_fetchResultsResp;
    if (IsEmptyPageAhead(io_buffer, context))
    {
        // A page past the driver's next row says nothing of the end: the
        // server answered a page further on than the one asked for.
        m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchNext",
                        "Driver expects cursor index to be %lld, however server returned an empty row set at "
                        "startRowOffset %lld.",
                        static_cast<long long>(context.m_driverRowOffset),
                        static_cast<long long>(reply.results.startRowOffset));
        MendMisplacedPage(io_buffer, context);
    }
    if (!io_buffer.m_hasRows || HasFetchFailure(io_buffer) || !reply.__isset.results)
    {
        return io_buffer.m_hasRows;
    }
    // Only the column retrievers read a query's pages; the system
    // environment's are rewritten as lists. A buffer may serve both in turn.
    io_buffer.m_isTextReadInPlace = !context.m_isSysEnvTableQuery;
    if (context.m_isSysEnvTableQuery)
    {
        PrepareSysEnvResultBufferForDataRetrieval(io_buffer, context);
    }
    else if (m_isColumnarResult && !context.m_currentRowContext.IsNull())
    {
        if (io_buffer.m_colPreparers.empty())
        {
            CreateColumnarResultColumnPreparers(io_buffer, context);
        }
        if (io_buffer.m_nullsLengths.size() < context.m_currentRowContext->m_columnSqlTypes.size())
        {
            io_buffer.m_nullsLengths.resize(context.m_currentRowContext->m_columnSqlTypes.size(), 0);
        }
    }
    // The buffer skips its first m_rowSetBufferStartRowIdx rows, so the page
    // has to start that many rows before the driver's next row.
    const int64_t expected = context.m_driverRowOffset - io_buffer.m_rowSetBufferStartRowIdx;
    const bool trusted = m_settings->IsServerReportsCorrectStartRowOffset();
    if (!trusted || expected != reply.results.startRowOffset)
    {
        m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchNext",
                        "Driver expects cursor index to be %lld, however server returned startRowOffset as %lld "
                        "with m_rowSetBufferStartRowIdx as %lld.",
                        static_cast<long long>(expected), static_cast<long long>(reply.results.startRowOffset),
                        static_cast<long long>(io_buffer.m_rowSetBufferStartRowIdx));
        // Result files carry their own rows under the offset of their batch.
        const bool mendable = trusted && !context.m_isUrlBasedResultSet && !io_buffer.m_isResultFileRowSet;
        // A page further on than asked for is the page's fault, as from a
        // server whose cursor moved on; offsets behind the driver's, or a
        // page that cannot be fetched again, leave the offsets in doubt.
        if (!mendable || reply.results.startRowOffset < expected)
        {
            m_settings->SetServerReportsIncorrectStartRowOffset(*m_log);
        }
        if (mendable)
        {
            MendMisplacedPage(io_buffer, context);
            if (HasFetchFailure(io_buffer))
            {
                return io_buffer.m_hasRows;
            }
        }
    }
    context.m_driverRowOffset += io_buffer.m_rowCount - io_buffer.m_rowSetBufferStartRowIdx;
    return io_buffer.m_hasRows;
}

bool DruneTCLIServiceClient::IsResultHeldWhole(DruneQueryExecutionContext& in_context)
{
    const DruneHS2AutoQueryExecutionContext* const context = in_context.AsHS2AutoContext();
    if (nullptr == context || !context->m_hasDirectResultSet || nullptr == context->m_directResults ||
        context->m_isUrlBasedResultSet)
    {
        return false;
    }
    const cli::TSparkDirectResults& direct = *context->m_directResults;
    if (direct.__isset.closeOperation)
    {
        return true;
    }
    const cli::TFetchResultsResp& rows = direct.resultSet;
    return IsSparkProtocol(m_protocolVersion) && rows.__isset.hasMoreRows && !rows.hasMoreRows &&
           !(rows.results.__isset.resultLinks && !rows.results.resultLinks.empty());
}

void DruneTCLIServiceClient::MendMisplacedPage(DruneRowSetBuffer& io_buffer,
                                               DruneHS2AutoQueryExecutionContext& io_context)
{
    // Either the page or the server's offsets are wrong, and one reply cannot
    // tell which: the resume, which no longer trusts the offsets, finds the
    // driver's next row by counting from the first row set.
    // A resume that cannot go on leaves its failure in the buffer's status.
    try
    {
        ContinueFetchAfterReconnectOrAPIRetry(io_buffer, io_context);
    }
    catch (...)
    {
        RecordFetchFailure(io_buffer);
    }
}

bool DruneTCLIServiceClient::IsEmptyPageAhead(const DruneRowSetBuffer& in_buffer,
                                              const DruneHS2AutoQueryExecutionContext& in_context) const
{
    // A buffer that fetched nothing keeps its last page's count, never 0;
    // the fetch-speed hook empties the buffer of the pages it read.
    const cli::TFetchResultsResp& reply = in_buffer.m_fetchResultsResp;
    return 0 == in_buffer.m_rowCount && !m_settings->m_fetchPerformanceBaselineTest && !HasFetchFailure(in_buffer) &&
           reply.__isset.results && !in_context.m_isUrlBasedResultSet && !in_buffer.m_isResultFileRowSet &&
           m_settings->IsServerReportsCorrectStartRowOffset() &&
           reply.results.startRowOffset > in_context.m_driverRowOffset;
}

cli::TGetResultSetMetadataResp&
DruneTCLIServiceClient::ReadableResultSetSchema(DruneHS2AutoQueryExecutionContext& io_context)
{
    cli::TGetResultSetMetadataResp* reply = GetHiveResultSetSchema(io_context);
    // The system environment query's reply is filled but not returned.
    return nullptr != reply ? *reply : *io_context.m_resultSetMetadataResp;
}

void DruneTCLIServiceClient::CreateColumnarResultColumnPreparers(DruneRowSetBuffer& io_buffer,
                                                                 DruneHS2AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateColumnarResultColumnPreparers");
    FillDruneColumnarPreparers(io_buffer, io_context, ReadableResultSetSchema(io_context));
}

void DruneTCLIServiceClient::RefreshProtocolVersion()
{
    m_protocolVersion = m_sessionManager.GetProtocolVersion();
    m_isColumnarResult = m_protocolVersion > cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V5;
}

void DruneTCLIServiceClient::CreateColumnarDataRetrievers(DruneHS2AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateColumnarDataRetrievers");
    if (HasNoColumns(io_context))
    {
        return;
    }
    FillDruneDataRetrievers(DRUNE_HS2_COLUMNAR, io_context, ReadableResultSetSchema(io_context),
                            m_retrieverWarningListener);
}

void DruneTCLIServiceClient::CreateRowBasedDataRetrievers(DruneHS2AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateRowBasedDataRetrievers");
    if (HasNoColumns(io_context))
    {
        return;
    }
    FillDruneDataRetrievers(DRUNE_HS2_ROW_BASED, io_context, ReadableResultSetSchema(io_context),
                            m_retrieverWarningListener);
}

void DruneTCLIServiceClient::FetchNRowsWithConnRetry(DruneRowSetBuffer& io_buffer,
                                                     DruneHS2AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchNRowsWithConnRetry");
    if (!io_context.m_hasExecuted)
    {
        return;
    }
    const bool hasDeliveredRows = io_context.m_hasFetchedRows;
    try
    {
        bool reexecute = false;
        try
        {
            FetchNRowsInternal(io_buffer, io_context.m_fetchReq, false, &io_context, nullptr, false);
        }
        catch (sasl::SaslExceedRecBufSizeException&)
        {
            throw; // a reconnect would not make the page smaller
        }
        catch (TTransportException& e)
        {
            Reconnect(e, true);
            reexecute = !ContinueFetchAfterReconnectOrAPIRetry(io_buffer, io_context);
        }
        catch (apache::thrift::TException& e)
        {
            // A reply that is no page (an exception, the reply to another
            // call, a reply garbled on the wire): whether the server moved
            // its cursor is unknown, so the page is found again as after a
            // lost connection, within the same retry limit. A connection the
            // reply left out of step is replaced at the next call.
            if (!IsRetriedFetchFailure(e))
            {
                throw;
            }
            LogFailedFetchReply(*m_log, e);
            io_buffer.m_fetchResultsResp.status = cli::TStatus();
            reexecute = !ContinueFetchAfterReconnectOrAPIRetry(io_buffer, io_context);
        }
        if (io_buffer.m_isFetchRetried)
        {
            io_buffer.m_isFetchRetried = false;
            const int64_t expected = io_context.m_driverRowOffset + io_buffer.m_rowSetBufferStartRowIdx;
            if (!m_settings->IsServerReportsCorrectStartRowOffset() ||
                expected != io_buffer.m_fetchResultsResp.results.startRowOffset)
            {
                reexecute = !ContinueFetchAfterReconnectOrAPIRetry(io_buffer, io_context);
            }
        }
        if (!io_context.m_hasFetchedRows)
        {
            const cli::TStatus& status = io_buffer.m_fetchResultsResp.status;
            const bool invalidSession = DruneTCLIServiceUtils::IsInvalidSessionHandleError(status, *m_settings);
            // The operation went with its session, which another statement
            // found gone and replaced since this one ran: as for a session
            // refused now, nothing of it was delivered.
            const bool lostWithSession = !invalidSession && IsUnknownOperation(status) &&
                                         !m_sessionManager.IsCurrentSession(io_context.m_executeReq.sessionHandle);
            if (reexecute && !invalidSession && !lostWithSession)
            {
                CloseOperationNoThrow(io_context.m_executeResp.operationHandle, GetBackendCxn(), *m_log);
            }
            if (reexecute || invalidSession || lostWithSession)
            {
                // Nothing was delivered yet: the statement runs again and the
                // fetch starts over.
                io_context.m_hasExecuted = false;
                io_context.m_hasFetchedRows = false;
                ReexecuteForFetch(io_context);
                io_buffer.m_fetchResultsResp = cli::TFetchResultsResp();
                io_buffer.m_driverFetchError = nullptr;
                FetchNRowsInternal(io_buffer, io_context.m_fetchReq, false, &io_context, nullptr, false);
            }
        }
        io_context.m_hasFetchedRows = true;
    }
    catch (...)
    {
        RecordFetchFailure(io_buffer);
    }
    NoteLostResult(io_buffer, io_context, hasDeliveredRows);
}

void DruneTCLIServiceClient::NoteLostResult(DruneRowSetBuffer& io_buffer,
                                            const DruneHS2AutoQueryExecutionContext& in_context,
                                            bool in_hasDeliveredRows)
{
    const cli::TStatus& status = io_buffer.m_fetchResultsResp.status;
    // Before the first page a refused session has its own answer (a new
    // session, or the error that the key forbids one).
    if (io_buffer.m_driverFetchError ||
        !(IsUnknownOperation(status) || (in_hasDeliveredRows && IsUnknownSession(status))))
    {
        return;
    }
    // The rows read so far were the server's; the rest went with the
    // operation, which the server closed (with its session, or on its own
    // after it sat idle). Nothing the driver can retry brings them back.
    std::string session;
    DruneUtils::EncodeToHex(in_context.m_executeReq.sessionHandle.sessionId.guid, session);
    std::string operation;
    DruneUtils::EncodeToHex(in_context.m_executeResp.operationHandle.operationId.guid, operation);
    const bool isSessionReplaced = !m_sessionManager.IsCurrentSession(in_context.m_executeReq.sessionHandle);
    m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "NoteLostResult",
                    "The server no longer knows operation %s of session %s%s: %s", operation.c_str(), session.c_str(),
                    isSessionReplaced ? ", which was replaced" : "", status.errorMessage.c_str());
    const std::vector<tavro_wstring> parameters =
        isSessionReplaced ? std::vector<tavro_wstring>{tavro_wstring(session), tavro_wstring(status.errorMessage)}
                          : std::vector<tavro_wstring>{tavro_wstring(operation), tavro_wstring(session),
                                                       tavro_wstring(status.errorMessage)};
    io_buffer.m_driverFetchError = std::make_exception_ptr(Support::ErrorException(
        Support::DIAG_COMM_LINK_FAILURE, DRUNE_ERROR,
        tavro_wstring(isSessionReplaced ? "DruneResultSessionLostError" : "DruneResultClosedByServerError"),
        parameters));
}

void DruneTCLIServiceClient::RecordFetchFailure(DruneRowSetBuffer& io_buffer)
{
    try
    {
        throw;
    }
    catch (sasl::SaslExceedRecBufSizeException&)
    {
        io_buffer.m_isSaslBufferSizeExceeded = true;
    }
    catch (ThriftExtension::TEOAuthTokenExpiredException& e)
    {
        io_buffer.m_isOAuthTokenExpired = true;
        cli::TStatus& status = io_buffer.m_fetchResultsResp.status;
        status.statusCode = cli::TStatusCode::ERROR_STATUS;
        status.__set_errorMessage(EnUSMessage(e));
        status.__set_sqlState(Support::SQLState(e.GetStateKey()).c_str());
    }
    catch (Support::ErrorException& e)
    {
        if (Support::DIAG_TIMEOUT_EXPIRED == e.GetStateKey() || Support::DIAG_OPER_CANCELED == e.GetStateKey())
        {
            io_buffer.m_driverFetchError = std::current_exception();
            return;
        }
        if (Support::DIAG_CLIENT_UNABLE_TO_CONNECT == e.GetStateKey())
        {
            // A new connection the server refused: raised as it is.
            io_buffer.m_isReconnectFailed = true;
            io_buffer.m_driverFetchError = std::current_exception();
            return;
        }
        // Read before the message is made: making it replaces the key.
        io_buffer.m_isReconnectFailed = e.GetMessageKeyOrText().IsEqual(tavro_wstring("DruneReconnectFailed"), true);
        const std::string message = EnUSMessage(e);
        if (Support::DIAG_COMM_LINK_FAILURE == e.GetStateKey())
        {
            io_buffer.m_isFetchTransportError = true;
            io_buffer.m_fetchErrorMessage = ClientErrors::LostConnectionCause(e);
        }
        cli::TStatus& status = io_buffer.m_fetchResultsResp.status;
        if (cli::TStatusCode::ERROR_STATUS != status.statusCode)
        {
            status.statusCode = cli::TStatusCode::ERROR_STATUS;
            status.__set_errorMessage(message);
            status.__set_sqlState(e.HasCustomState() ? e.GetCustomState().c_str()
                                                     : Support::SQLState(e.GetStateKey()).c_str());
        }
    }
    catch (TTransportException& e)
    {
        io_buffer.m_isFetchTransportError = true;
        io_buffer.m_fetchErrorMessage = e.what();
    }
    catch (apache::thrift::TException& e)
    {
        if (ClientErrors::IsRefusedReply(e))
        {
            // The server answered nothing of this: the connection failed.
            io_buffer.m_isFetchTransportError = true;
            io_buffer.m_fetchErrorMessage = ClientErrors::RefusedReplyCause(e);
            return;
        }
        if (const std::exception_ptr reply = ServerExceptionOf(e))
        {
            io_buffer.m_driverFetchError = reply;
            return;
        }
        // Also in the middle of a result: the page asked for did not come.
        cli::TStatus& status = io_buffer.m_fetchResultsResp.status;
        if (!IsFailure(status))
        {
            SetFetchErrorStatus(status, e.what());
        }
    }
    catch (...)
    {
        io_buffer.m_isUnknownFetchError = true;
    }
}

void DruneTCLIServiceClient::ReexecuteForFetch(DruneHS2AutoQueryExecutionContext& io_context)
{
    ExecuteWithConnRetry(io_context);
}

void DruneTCLIServiceClient::FetchNRowsInternal(DruneRowSetBuffer& io_buffer, cli::TFetchResultsReq& io_request,
                                                bool in_checkStatus, DruneHS2AutoQueryExecutionContext* io_context,
                                                cli::TSparkDirectResults* io_directResults, bool in_updateOffset)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchNRowsInternal");
    io_buffer.m_isResultFileRowSet = false;
    if (nullptr == io_context)
    {
        FetchFromServer(io_buffer, io_request, in_checkStatus, nullptr, io_directResults);
        return;
    }
    if (!io_context->m_isUrlBasedResultSet)
    {
        FetchFromServer(io_buffer, io_request, in_checkStatus, io_context, io_directResults);
    }
    if (io_context->m_isUrlBasedResultSet)
    {
        DruneDriver* const driver = dynamic_cast<DruneDriver*>(DSI::DSIDriverSingleton::GetDSIDriver());
        if (nullptr == driver)
        {
            TAVROTHROW_INVALID_OPR(tavro_wstring(L"FetchNRowsInternal"));
        }
        DruneResultFileDownloadManager* manager = driver->GetResultDownloadManager(*m_log);
        while (manager->GetNextDownloadedFile(*io_context, io_buffer) && io_context->m_isUrlBasedResultSet)
        {
            FetchFromServer(io_buffer, io_request, in_checkStatus, io_context, io_directResults);
            if (!io_context->m_isUrlBasedResultSet)
            {
                break;
            }
        }
    }
    if (in_updateOffset)
    {
        io_context->m_driverRowOffset += io_buffer.m_rowCount - io_buffer.m_rowSetBufferStartRowIdx;
    }
}

void DruneTCLIServiceClient::FetchFromServer(DruneRowSetBuffer& io_buffer, cli::TFetchResultsReq& io_request,
                                             bool in_checkStatus, DruneHS2AutoQueryExecutionContext* io_context,
                                             cli::TSparkDirectResults* io_directResults)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchFromServer");
    io_buffer.m_rowSetBufferStartRowIdx = 0;
    bool fromServer = true;
    if (nullptr != io_context)
    {
        io_context->m_downloadContext.m_resultLinks.clear();
        io_context->m_stragglerManager.ResetStragglerMitigation();
        if (io_context->m_hasFirstPage)
        {
            io_context->m_hasFirstPage = false;
            fromServer = false;
            if (io_context->m_firstPageFailure)
            {
                // The page asked for with the columns failed as a fetch of
                // its own would have.
                std::rethrow_exception(std::exchange(io_context->m_firstPageFailure, nullptr));
            }
            using std::swap;
            swap(io_buffer.m_fetchResultsResp, io_context->m_firstPage);
        }
        else if (io_context->m_hasDirectResultSet && nullptr != io_context->m_directResults)
        {
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchFromServer",
                            "Using TFetchResultsResp from TSparkDirectResults");
            io_buffer.m_fetchResultsResp = std::move(io_context->m_directResults->resultSet);
            io_context->m_hasDirectResultSet = false;
            fromServer = false;
        }
        else if (!io_context->m_hasMoreRows)
        {
            io_buffer.m_hasRows = false;
            return;
        }
    }
    else if (nullptr != io_directResults && io_directResults->__isset.resultSet)
    {
        cli::TFetchResultsResp& direct = io_directResults->resultSet;
        if (direct.__isset.results)
        {
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchFromServer",
                            "Using TFetchResultsResp from TSparkDirectResults");
            io_buffer.m_fetchResultsResp = std::move(direct);
            io_buffer.m_fetchResultsResp.__set_hasMoreRows(!IsSparkProtocol(m_protocolVersion) ||
                                                           !io_buffer.m_fetchResultsResp.__isset.hasMoreRows ||
                                                           io_buffer.m_fetchResultsResp.hasMoreRows);
            // Consumed: what stays tells only whether more rows follow.
            direct = cli::TFetchResultsResp();
            direct.__set_hasMoreRows(io_buffer.m_fetchResultsResp.hasMoreRows);
            fromServer = false;
        }
        else if (!direct.hasMoreRows || io_directResults->__isset.closeOperation)
        {
            io_buffer.m_hasRows = false;
            return;
        }
    }
    else if (nullptr != io_directResults && io_directResults->__isset.closeOperation)
    {
        io_buffer.m_hasRows = false;
        return;
    }
    try
    {
        if (fromServer)
        {
            if (nullptr != io_context)
            {
                io_request.__set_startRowOffset(m_resumeStartRowOffset >= 0 ? m_resumeStartRowOffset
                                                                            : io_context->m_driverRowOffset);
            }
            CallWithinQueryTimeout(io_context, false, "FetchResults", [&] {
                GetBackendCxn().FetchResults(io_buffer.m_fetchResultsResp, ToSend(io_request, io_context));
            });
        }
        if (in_checkStatus)
        {
            DruneTCLIServiceUtils::ThrowOnNotSuccess(io_buffer.m_fetchResultsResp.status, "FetchResults", *m_log,
                                                     *m_settings);
        }
        GetRowSetInformation(io_buffer, io_context, io_directResults);
        SkipEmptyPages(io_buffer, io_request, io_context, io_directResults);
    }
    catch (DruneRetryOccuredException&)
    {
        // The wrapper repeated the call by itself: the reply is complete, but
        // its rows may not be the ones asked for.
        io_buffer.m_isFetchRetried = true;
        if (in_checkStatus)
        {
            DruneTCLIServiceUtils::ThrowOnNotSuccess(io_buffer.m_fetchResultsResp.status, "FetchResults", *m_log,
                                                     *m_settings);
        }
        GetRowSetInformation(io_buffer, io_context, io_directResults);
        SkipEmptyPages(io_buffer, io_request, io_context, io_directResults);
    }
    if (nullptr != io_context && m_settings->m_fetchPerformanceBaselineTest &&
        DruneUtils::IsStringBeginsWith("SELECT ", "select ", io_context->GetStatement()))
    {
        // A test of the bare fetch speed: the whole result is read and
        // dropped, page after page from where the server stands.
        io_request.__isset.startRowOffset = false;
        while (io_context->m_hasMoreRows)
        {
            GetBackendCxn().FetchResults(io_buffer.m_fetchResultsResp, ToSend(io_request, io_context));
            GetRowSetInformation(io_buffer, io_context, io_directResults);
        }
        io_buffer.m_hasRows = false;
        io_buffer.m_rowCount = 0;
    }
    const cli::TRowSet& results = io_buffer.m_fetchResultsResp.results;
    const bool hasLinks = results.__isset.resultLinks && !results.resultLinks.empty();
    if (nullptr != io_context && hasLinks)
    {
        const int64_t linkRows = LinkRowsOf(io_buffer);
        io_context->m_downloadContext.m_totalRowsInLinks = (linkRows < 0) ? 0 : static_cast<uint64_t>(linkRows);
        io_context->m_stragglerManager.SetNumUrlsInBatch(results.resultLinks.size());
        io_context->m_downloadContext.m_resultLinks.swap(io_buffer.m_fetchResultsResp.results.resultLinks);
    }
    if (!hasLinks)
    {
        io_buffer.NewRowSetFetched();
    }
}

void DruneTCLIServiceClient::SkipEmptyPages(DruneRowSetBuffer& io_buffer, cli::TFetchResultsReq& io_request,
                                            DruneHS2AutoQueryExecutionContext* io_context,
                                            cli::TSparkDirectResults* io_directResults)
{
    if (!IsSparkProtocol(m_protocolVersion))
    {
        return;
    }
    // A misbehaving server could answer empty pages without end: a cancel of
    // the statement ends the wait, reported as a cancel that comes during a
    // page's call is (each call checks the flag before and after).
    while (0 == io_buffer.m_rowCount && 0 == LinkRowsOf(io_buffer) && io_buffer.m_fetchResultsResp.hasMoreRows &&
           !IsFailure(io_buffer.m_fetchResultsResp.status))
    {
        CallWithinQueryTimeout(io_context, false, "FetchResults", [&] {
            GetBackendCxn().FetchResults(io_buffer.m_fetchResultsResp, ToSend(io_request, io_context));
        });
        GetRowSetInformation(io_buffer, io_context, io_directResults);
    }
}

int64_t DruneTCLIServiceClient::LinkRowsOf(const DruneRowSetBuffer& in_buffer)
{
    int64_t rows = 0;
    for (const cli::TSparkArrowResultLink& link : in_buffer.m_fetchResultsResp.results.resultLinks)
    {
        rows += link.rowCount;
    }
    return rows;
}

void DruneTCLIServiceClient::GetRowSetInformation(DruneRowSetBuffer& io_buffer,
                                                  DruneHS2AutoQueryExecutionContext* io_context,
                                                  cli::TSparkDirectResults* io_directResults)
{
    const cli::TFetchResultsResp& reply = io_buffer.m_fetchResultsResp;
    if (nullptr != io_context)
    {
        io_context->m_isUrlBasedResultSet = false;
        if (!io_context->m_resultSetMetadataResp.IsNull() && io_context->m_resultSetMetadataResp->__isset.lz4Compressed)
        {
            io_context->m_isLZ4Compressed = io_context->m_resultSetMetadataResp->lz4Compressed;
        }
    }
    if (IsFailure(reply.status))
    {
        return;
    }
    const cli::TRowSet& results = reply.results;
    if ((results.__isset.arrowBatches || results.__isset.resultLinks) && !m_isColumnarResult)
    {
        // The retrievers of a row-based session read rows, which Arrow
        // pages do not have.
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           tavro_wstring(L"DruneArrowResultInRowBasedSession"),
                                           {tavro_wstring(std::to_string(static_cast<int>(m_protocolVersion)))}));
    }
    if (results.__isset.arrowBatches)
    {
        int64_t rows = 0;
        for (const cli::TSparkArrowBatch& batch : results.arrowBatches)
        {
            rows += batch.rowCount;
        }
        io_buffer.m_rowCount = rows;
        // Without a context nothing tells that the batches are compressed.
        io_buffer.m_isLZ4Compressed = nullptr != io_context && io_context->m_isLZ4Compressed;
    }
    else if (results.__isset.resultLinks && nullptr != io_context)
    {
        io_buffer.m_rowCount = 0;
        io_context->m_isUrlBasedResultSet = true;
    }
    else if (m_isColumnarResult)
    {
        io_buffer.m_rowCount = DruneColumnarRowCount(results);
    }
    else
    {
        io_buffer.m_rowCount = static_cast<int64_t>(results.rows.size());
    }
    io_buffer.m_hasRows = 0 != io_buffer.m_rowCount;
    // Older protocols' own flag is not trusted: a page with rows means more
    // may follow, an empty one ends the result.
    const bool serverHasMoreRows = IsSparkProtocol(m_protocolVersion) ? reply.hasMoreRows : io_buffer.m_hasRows;
    if (nullptr != io_context)
    {
        io_context->m_hasMoreRows = serverHasMoreRows;
    }
    if (nullptr != io_directResults)
    {
        io_directResults->resultSet.__set_hasMoreRows(serverHasMoreRows);
    }
}

bool DruneTCLIServiceClient::SetFetchFirstOrFetchPrior(cli::TFetchResultsReq& io_request, DruneRowSetBuffer& io_buffer,
                                                       bool in_firstRowSetNotConsumed)
{
    const bool first = m_settings->IsServerSupportsFetchFirst();
    const bool priorSafe =
        m_settings->IsServerSupportsFetchPrior() && m_settings->IsServerReportsCorrectStartRowOffset();
    if (in_firstRowSetNotConsumed)
    {
        m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetFetchFirstOrFetchPrior",
                        "Reconnect occurred before the first RowSet has been consumed. Attempting to use             "
                        "FETCH_FIRST to resume fetch.");
        if (first)
        {
            io_request.orientation = cli::TFetchOrientation::FETCH_FIRST;
            return false;
        }
        if (priorSafe)
        {
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetFetchFirstOrFetchPrior",
                            "FETCH_FIRST is not supported. Attempting to use FETCH_PRIOR to resume fetch.");
            io_request.orientation = cli::TFetchOrientation::FETCH_PRIOR;
            return false;
        }
    }
    else
    {
        m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetFetchFirstOrFetchPrior",
                        "Reconnect occurred after the first RowSet has been consumed. Attempting to use             "
                        "FETCH_PRIOR to resume fetch.");
        if (priorSafe)
        {
            io_request.orientation = cli::TFetchOrientation::FETCH_PRIOR;
            return false;
        }
        if (first)
        {
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetFetchFirstOrFetchPrior",
                            "FETCH_PRIOR is either not supported or not safe to use because server does not        "
                            "         return the correct start-row_offset for each RowSet. Attempting to use "
                            "FETCH_FIRST                 to resume fetch.");
            io_request.orientation = cli::TFetchOrientation::FETCH_FIRST;
            return false;
        }
    }
    SetFetchErrorStatus(io_buffer.m_fetchResultsResp.status,
                        "Unable to continue fetch after reconnect because both FETCH_PRIOR and FETCH_FIRST are either "
                        "not supported or not safe to use as server does not report the correct start-row-offset "
                        "for each RowSet.");
    return true;
}

bool DruneTCLIServiceClient::ContinueFetchAfterReconnectOrAPIRetry(DruneRowSetBuffer& io_buffer,
                                                                   DruneHS2AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ContinueFetchAfterReconnectOrAPIRetry");
    cli::TStatus& status = io_buffer.m_fetchResultsResp.status;
    if (!m_settings->m_isFetchResumeEnabled)
    {
        SetFetchErrorStatus(status, "Unable to continue fetch after reconnect. Fetch retry feature has been disabled.");
        return false;
    }
    cli::TFetchResultsReq request = io_context.FetchRequest();
    if (SetFetchFirstOrFetchPrior(request, io_buffer, io_context.m_driverRowOffset <= 0))
    {
        return false;
    }
    bool expectedKnown = false;
    int64_t expectedStart = 0;
    uint64_t reconnects = 0;
    // The server's text of the last failed reply, reported when the retries
    // run out on such replies.
    std::string lastFailedReply;
    // The error of the last failed reply when the server sent it as an
    // exception: it is reported as such, as on every other call.
    std::exception_ptr lastServerException;
    const uint64_t limit = m_settings->m_fetchRetryLimit;
    for (;;)
    {
        if (0 != limit && reconnects >= limit)
        {
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ContinueFetchAfterReconnectOrAPIRetry",
                            "Fetch retry limit \"%llu\" exceeded.", static_cast<unsigned long long>(limit));
            SetFetchErrorStatus(status, lastFailedReply.empty()
                                            ? "Unable to continue fetch after reconnect. Retry limit exceeded."
                                            : lastFailedReply.c_str());
            io_buffer.m_driverFetchError = lastServerException;
            return false;
        }
        bool failedAttempt = false;
        try
        {
            // A FETCH_NEXT step asks for the page it expects: a server that
            // honours the offset answers that page, a sequential one the
            // next, which is the same.
            ResumeOffsetScope scope(
                m_resumeStartRowOffset,
                cli::TFetchOrientation::FETCH_NEXT == request.orientation && expectedKnown ? expectedStart : -1);
            // Each step asks the server: what an earlier reply said of more
            // rows was said of another page.
            io_context.m_hasMoreRows = true;
            FetchNRowsInternal(io_buffer, request, false, &io_context, nullptr, false);
        }
        catch (sasl::SaslExceedRecBufSizeException&)
        {
            throw;
        }
        catch (TTransportException& e)
        {
            Reconnect(e, true);
            lastFailedReply.clear();
            lastServerException = nullptr;
            failedAttempt = true;
        }
        catch (apache::thrift::TException& e)
        {
            // Counted like a lost connection; a connection the reply left
            // out of step is replaced at the next call.
            if (!IsRetriedFetchFailure(e))
            {
                throw;
            }
            LogFailedFetchReply(*m_log, e);
            lastFailedReply = e.what();
            lastServerException = ServerExceptionOf(e);
            status = cli::TStatus();
            failedAttempt = true;
        }
        if (failedAttempt)
        {
            ++reconnects;
            if (SetFetchFirstOrFetchPrior(request, io_buffer, false))
            {
                return false;
            }
            expectedKnown = false;
            continue;
        }
        if (IsFailure(status))
        {
            if ("HY106" != status.sqlState)
            {
                return false;
            }
            bool failed = true;
            if (cli::TFetchOrientation::FETCH_FIRST == request.orientation)
            {
                m_settings->SetServerNotSupportsFetchFirst(*m_log);
                failed = SetFetchFirstOrFetchPrior(request, io_buffer, false);
            }
            else if (cli::TFetchOrientation::FETCH_PRIOR == request.orientation)
            {
                m_settings->SetServerNotSupportsFetchPrior(*m_log);
                failed = SetFetchFirstOrFetchPrior(request, io_buffer, true);
            }
            if (failed)
            {
                return false;
            }
            // The refusal is the orientation's, not the fetch's.
            status = cli::TStatus();
            continue;
        }
        const int64_t replyStart = io_buffer.m_fetchResultsResp.results.startRowOffset;
        const bool isFirst = cli::TFetchOrientation::FETCH_FIRST == request.orientation;
        if (IsStepAnsweredFurtherOn(request, expectedKnown, expectedStart, replyStart))
        {
            // The server's cursor had moved on: its trusted offset places the
            // page, which may still hold the driver's next row. Counted as a
            // failed attempt, so that a server answering so forever ends.
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ContinueFetchAfterReconnectOrAPIRetry",
                            "Value %lld expected for StartRowOffset for fetch operation but server returned %lld",
                            static_cast<long long>(expectedStart), static_cast<long long>(replyStart));
            ++reconnects;
            lastFailedReply.clear();
            lastServerException = nullptr;
            expectedKnown = false;
            if (0 == io_buffer.m_rowCount)
            {
                // Past the end: back to a page the server places itself.
                if (SetFetchFirstOrFetchPrior(request, io_buffer, false))
                {
                    return false;
                }
                continue;
            }
        }
        else if (0 == io_buffer.m_rowCount)
        {
            return true;
        }
        // The page's start: 0 after FETCH_FIRST, else the one expected.
        bool startKnown = isFirst || expectedKnown;
        int64_t start = isFirst ? 0 : expectedStart;
        if (!startKnown)
        {
            if (!m_settings->IsServerReportsCorrectStartRowOffset())
            {
                m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ContinueFetchAfterReconnectOrAPIRetry",
                                "The RowSet we just retrieved from the server is not safe to use for                "
                                "             resuming fetch after reconnect or FetchResults API retry because    "
                                "                         the server did not return the correct start-row-offset "
                                "value for the                             RowSet. Attempting to use FETCH_FIRST to "
                                "resume fetch from the of the                             beginning result set.");
                if (SetFetchFirstOrFetchPrior(request, io_buffer, true))
                {
                    return false;
                }
                continue;
            }
            start = replyStart;
        }
        else if (start != replyStart)
        {
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ContinueFetchAfterReconnectOrAPIRetry",
                            "Value %lld expected for StartRowOffset for fetch operation but server returned %lld",
                            static_cast<long long>(start), static_cast<long long>(replyStart));
            m_settings->SetServerReportsIncorrectStartRowOffset(*m_log);
            if (cli::TFetchOrientation::FETCH_PRIOR == request.orientation)
            {
                m_log->LogTrace(
                    DRUNE_LOG_NAMESPACE, CLASS_NAME, "ContinueFetchAfterReconnectOrAPIRetry",
                    "The server does not report the correct start-row-offset so we can't                     "
                    "        safely use FETCH_PRIOR to resume the fetch operation after reconnect               "
                    "              or FetchResults API retry. Attempting to fall back to using FETCH_FIRST     "
                    "                       continue fetch starting from the first rowset then a series of     "
                    "                        FETCH_NEXT requests to 'move' to the correct RowSet.");
                if (SetFetchFirstOrFetchPrior(request, io_buffer, true))
                {
                    return false;
                }
                expectedKnown = false;
                continue;
            }
        }
        const int64_t rows = io_buffer.m_rowCount;
        const int64_t needed = io_context.m_driverRowOffset;
        if (start <= needed && needed < start + rows)
        {
            io_buffer.m_rowSetBufferStartRowIdx = needed - start;
            return true;
        }
        if (needed >= start + rows)
        {
            request.orientation = cli::TFetchOrientation::FETCH_NEXT;
            expectedStart = start + rows;
            expectedKnown = true;
            continue;
        }
        if (SetFetchFirstOrFetchPrior(request, io_buffer, false))
        {
            return false;
        }
        if (cli::TFetchOrientation::FETCH_PRIOR == request.orientation)
        {
            expectedStart = start - request.maxRows > 0 ? start - request.maxRows : 0;
            expectedKnown = true;
        }
        else
        {
            expectedKnown = false;
        }
    }
}

bool DruneTCLIServiceClient::IsStepAnsweredFurtherOn(const cli::TFetchResultsReq& in_request, bool in_expectedKnown,
                                                     int64_t in_expectedStart, int64_t in_replyStart) const
{
    return cli::TFetchOrientation::FETCH_NEXT == in_request.orientation && in_expectedKnown &&
           in_replyStart > in_expectedStart && m_settings->IsServerReportsCorrectStartRowOffset();
}

void DruneTCLIServiceClient::ThrowOnFetchFailure(DruneRowSetBuffer& in_buffer)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ThrowOnFetchFailure");
    const cli::TStatus& status = in_buffer.m_fetchResultsResp.status;
    if (in_buffer.m_driverFetchError)
    {
        std::rethrow_exception(in_buffer.m_driverFetchError);
    }
    if (in_buffer.m_isSaslBufferSizeExceeded)
    {
        TAVROTHROW(
            Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring(L"DruneFetchSizeTooBig")));
    }
    if (in_buffer.m_isUnknownFetchError)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           tavro_wstring(L"DruneGenericRSFetchError")));
    }
    if (in_buffer.m_isFetchTransportError)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_COMM_LINK_FAILURE, DRUNE_ERROR,
                                           tavro_wstring(L"DruneConnFailedWithError"),
                                           {tavro_wstring(in_buffer.m_fetchErrorMessage)}));
    }
    if (in_buffer.m_isOAuthTokenExpired)
    {
        TAVROTHROW(Support::ErrorException(Support::SQLState::FromString(status.sqlState), DRUNE_ERROR,
                                           tavro_wstring(L"DruneFetchTokenError"),
                                           {tavro_wstring(status.errorMessage)}));
    }
    if (IsFailure(status))
    {
        in_buffer.m_isUnknownFetchError = true;
        DruneTCLIServiceUtils::ThrowOnNotSuccess(status, "FetchResults", *m_log, *m_settings);
    }
}

void DruneTCLIServiceClient::CheckCloseOpDirectResult(cli::TSparkDirectResults& in_directResults,
                                                      DruneAutoCloseTOperationHandle& io_handle)
{
    const bool closed = in_directResults.__isset.closeOperation;
    m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CheckCloseOpDirectResult",
                    "getDirectResults.__isset.closeOperation=%s", closed ? "true" : "false");
    if (!closed)
    {
        return;
    }
    if (IsFailure(in_directResults.closeOperation.status))
    {
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CheckCloseOpDirectResult",
                          "Error occurred while closing operation: %s",
                          in_directResults.closeOperation.status.errorMessage.c_str());
    }
    // The server closed it.
    io_handle.SetCloseOnDestruction(false);
}

} // namespace Drune
} // namespace Tavro
