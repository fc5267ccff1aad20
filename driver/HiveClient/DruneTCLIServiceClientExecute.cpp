// Statement execution of the HiveServer2 client: the road of every query.
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "DruneResultSetSchemaSteps.h"
#include "driver/Core/DruneDriver.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneFetchHeartbeatHandler.h"
#include "driver/HiveClient/DruneCurrentRowPreparation.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneSSPropertyManager.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "DSI/OperationCanceledException.h"
#include "DriverSupport/DSHeartbeatManager.h"
#include "Tools/trace.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransportException;

namespace {

// The class name written to the log. It differs from the C++ class name, so a search of the log
// needs this spelling.
const char CLASS_NAME[] = "FOTCLIServiceClient";
const char EXECUTE_STATEMENT[] = "ExecuteStatement";

// The names of the operation states, by value; a state beyond them is
// named "UNKNOWN".
const char* const TOPERATION_STATE_NAMES[] = {"INITIALIZED_STATE", "RUNNING_STATE", "FINISHED_STATE",
                                              "CANCELED_STATE",    "CLOSED_STATE",  "ERROR_STATE",
                                              "UKNOWN_STATE",      "PENDING_STATE", "TIMEDOUT_STATE"};

// The range check keeps a state number from the server from indexing past the table. State 8 gives
// "TIMEDOUT_STATE", while 9 or -1 gives "UNKNOWN".
const char* StateName(int32_t in_state)
{
    const int32_t count = static_cast<int32_t>(sizeof(TOPERATION_STATE_NAMES) / sizeof(TOPERATION_STATE_NAMES[0]));
    return 0 <= in_state && in_state < count ? TOPERATION_STATE_NAMES[in_state] : "UNKNOWN";
}

bool IsSuccess(const cli::TStatus& in_status)
{
    // Relies on the order of the protocol's status codes: the two success codes, plain and with
    // information, come before STILL_EXECUTING_STATUS, and the errors come after it.
    return in_status.statusCode < cli::TStatusCode::STILL_EXECUTING_STATUS;
}

// States in which the server may still move on. Every other value, including one this client does
// not know, ends the polling and is treated as final.
bool IsStillRunning(cli::TOperationState::type in_state)
{
    return cli::TOperationState::INITIALIZED_STATE == in_state || cli::TOperationState::RUNNING_STATE == in_state ||
           cli::TOperationState::PENDING_STATE == in_state;
}

void LogStatusReply(const cli::TGetOperationStatusResp& in_reply, Support::ILogger& in_log)
{
    // Checked first because this runs after every poll, so the formatting costs nothing unless
    // debug logging is on.
    if (!ClientLog::IsDebug(in_log))
    {
        return;
    }
    in_log.LogDebug("Tavro::FerrowODBC", "TETCLIServiceUtils", "LogTGetOperationStatusResp",
                    "__isset.operationState: %d\n__isset.sqlState: %d\n__isset.errorCode: %d\n"
                    "__isset.errorMessage: %d\nerrorCode: %d\nerrorMessage: %s\noperationState: %s\nsqlState: %s",
                    in_reply.__isset.operationState, in_reply.__isset.sqlState, in_reply.__isset.errorCode,
                    in_reply.__isset.errorMessage, in_reply.errorCode, in_reply.errorMessage.c_str(),
                    StateName(in_reply.operationState), in_reply.sqlState.c_str());
}

// The session handle of the request: identifier, secret and protocol.
void SetSessionHandle(cli::TExecuteStatementReq& io_request, const cli::TSessionHandle& in_session)
{
    io_request.sessionHandle = in_session;
}

} // namespace

DruneExecutionClock::~DruneExecutionClock() = default;

std::chrono::steady_clock::time_point DruneExecutionClock::Now()
{
    // A steady clock only moves forward, so a change of the system's time can neither shorten nor
    // extend a query deadline measured with it.
    return std::chrono::steady_clock::now();
}

void DruneExecutionClock::SleepMilliseconds(uint32_t in_milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(in_milliseconds));
}

DruneExecutionClock& DruneExecutionClock::Real()
{
    // Created at the first call; the language guarantees that this happens once, even when several
    // threads arrive together.
    static DruneExecutionClock clock;
    return clock;
}

// Runs the statement once per context, then reads its schema and sets up the row context and the
// data retrievers. The order matters: the later steps work on the operation and schema that the
// earlier ones left in the context.
void DruneTCLIServiceClient::Execute(DruneQueryExecutionContext& in_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Execute");
    // A context that has executed is left as it is, so a repeated call sends nothing to the
    // server.
    if (in_context.m_hasExecuted)
    {
        return;
    }
    DruneHS2AutoQueryExecutionContext& context = AsHS2AutoContext(in_context);
    if (context.GetStatement().empty())
    {
        ClientErrors::Throw(Support::DIAG_GENERAL_ERROR, "DruneExecuteNullQueryError", nullptr);
    }
    // Reset for each execution, before anything is sent, so that no handle published by an earlier
    // run stands for this one.
    context.m_publishedHandle.Reset();
    try
    {
        ExecuteWithConnRetry(context);
    }
    catch (Support::ErrorException& e)
    {
        if (!context.m_isSysEnvTableQuery)
        {
            // For an ordinary query the error goes to the caller unchanged, before any schema or
            // retriever is touched.
            throw;
        }
        // The system table is optional: its rows only refine what the
        // connection knows of the server.
        const std::string text = e.GetMessageText(nullptr, "en-US").GetAsUTF8();
        TAVRO_TRACE(2, "Error occured while executing query for system table: %s", text.c_str());
        if (m_log->GetLogLevel() >= Support::LOG_WARNING)
        {
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, "DruneHiveClientUtils", "ExecuteBase",
                              "Error occured while executing query for system table: %s", text.c_str());
        }
    }
    if (context.m_isExecuteOnly)
    {
        // Such a context wants only the statement's effect: no schema is read and no retrievers
        // are created.
        return;
    }
    if (!context.m_isSysEnvTableQuery)
    {
        // Read at every execution: between two runs of a prepared statement
        // its table may have gained, lost or retyped columns.
        ForgetResultSchema(context);
        GetResultSetSchemaInternal(context);
        context.m_resultSetSchema->m_isFromExecution = true;
    }
    PrepareExecutionContextAfterExection(context);
    // Retrievers already present are kept, so a statement that runs again does not get a second
    // set.
    if (context.m_dataRetrievers.empty())
    {
        // Comes before the test of m_isColumnarResult, which selects the kind of retriever.
        RefreshProtocolVersion();
        if (m_isColumnarResult)
        {
            CreateColumnarDataRetrievers(context);
        }
        else
        {
            CreateRowBasedDataRetrievers(context);
        }
    }
}

// Drops both the columns and the metadata reply of the previous run, so that the schema read next
// cannot come from a stale reply.
void DruneTCLIServiceClient::ForgetResultSchema(DruneHS2AutoQueryExecutionContext& io_context)
{
    ForgetExecutedColumns(io_context);
    io_context.m_resultSetMetadataResp.Attach(nullptr);
}

void DruneTCLIServiceClient::PrepareExecutionContextAfterExection(DruneHS2AutoQueryExecutionContext& io_context)
{
    PrepareCurrentRowContext(io_context);
}

// Settles the time-out and its starting point for the whole execution. ExecuteWithConnRetry calls
// it once, so reconnects, resends and the fallback query all count against the same deadline.
void DruneTCLIServiceClient::SetQueryTimeout(DruneHS2AutoQueryExecutionContext& io_context)
{
    // A statement a catalog request runs (SHOW TABLES, DESC) takes the
    // request's statement.
    const DruneStatement* statement = nullptr != io_context.m_statement ? io_context.m_statement
                                      : nullptr != m_catalogContext     ? m_boundStatement
                                                                        : nullptr;
    // A time-out set on the statement wins over the default, even when it is 0. A negative default
    // counts as 0, which means no time-out.
    uint64_t timeout = nullptr != statement && statement->IsQueryTimeoutSet()
                           ? statement->GetQueryTimeout()
                           : static_cast<uint64_t>(std::max<int32_t>(0, m_settings->m_defaultQueryTimeout));
    // The override replaces either value, but only once the connection is established. With 30 on
    // the statement and an override of 10 the query gets 10, and an override of 0 turns the
    // time-out off.
    if (m_settings->m_isQueryTimeoutOverrideSet && m_settings->m_isConnectionEstablished)
    {
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteWithConnRetry",
                        "Query timeout value: %u overrided with value: %u", static_cast<unsigned>(timeout),
                        static_cast<unsigned>(m_settings->m_queryTimeoutOverride));
        timeout = m_settings->m_queryTimeoutOverride;
    }
    io_context.m_queryTimeout = static_cast<unsigned>(timeout);
    io_context.m_isQueryTimeoutEnabled = 0 != timeout;
    if (io_context.m_isQueryTimeoutEnabled)
    {
        // Set only when a time-out applies, so code that uses QueryDeadline has to check
        // m_isQueryTimeoutEnabled first, as the methods below do.
        io_context.m_queryStartTime = m_clock->Now();
    }
}

// Sends the statement and recovers from a lost transport or an invalid session. On return the
// context is marked as executed; on failure its operation is closed, or left to the server, before
// the error leaves.
void DruneTCLIServiceClient::ExecuteWithConnRetry(DruneHS2AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteWithConnRetry");
    SetQueryTimeout(io_context);
    // A connection opened for the execution takes its bound.
    struct Executing
    {
        DruneHS2AutoQueryExecutionContext*& slot;
        DruneHS2AutoQueryExecutionContext* outer;
        // Puts back the context that was there before, on return and on an exception alike, so an
        // execution nested in another does not clear the outer one.
        ~Executing() { slot = outer; }
    } executing{m_executingContext, m_executingContext};
    m_executingContext = &io_context;
    // Declared after the guard above, and so destroyed before it: the executing context is still
    // set while this object ends.
    DruneAutoExecutionEndNotify notify(io_context, m_serverSidePropertyManagers);
    try
    {
        // Inside the outer try, so a failure here is cleaned up and reported like one of the
        // statement itself.
        notify.Begin(*this);
        try
        {
            SetSessionHandle(io_context.m_executeReq, Session());
            ExecuteWithFallback(io_context, false);
        }
        catch (TTransportException& e)
        {
            TAVRO_TRACE(1, "TTransportException: %s", e.what());
            m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteWithConnRetry", "TTransportException: %s",
                            e.what());
            Reconnect(e, true);
            // A handle in the reply means that the server accepted the statement before the
            // transport was lost, probably during a poll. If the loss came during
            // ExecuteStatement, there is normally no handle and the statement has to be sent
            // again.
            const bool isStarted = io_context.m_executeReq.runAsync && io_context.m_executeResp.__isset.operationHandle;
            if (isStarted && m_settings->m_execWithSameOpHdlAfterReconnect)
            {
                // Resumes polling without resending. This works because PollUntilFinal stores its
                // status only after its loop, so the reply still holds the successful status of
                // ExecuteStatement that lets the polling start.
                ExecuteWithFallback(io_context, true);
                if (!IsSuccess(io_context.m_executeResp.status))
                {
                    CloseRefusedOperation(io_context);
                    // The old operation could not be resumed, so the statement runs again, within
                    // the limits ReexecAfterReconnect sets for inserts.
                    ReexecAfterReconnect(io_context);
                }
            }
            else
            {
                ReexecAfterReconnect(io_context);
            }
        }
        // Also covers a re-execution made after a reconnect. The handle of the refused attempt is
        // given up first, since a new one follows.
        if (DruneTCLIServiceUtils::IsInvalidSessionHandleError(io_context.m_executeResp.status, *m_settings))
        {
            CloseRefusedOperation(io_context);
            ReopenSession(io_context.m_executeReq.sessionHandle);
            ExecuteWithFallback(io_context, false);
        }
        if (!IsSuccess(io_context.m_executeResp.status))
        {
            // Closed before the check below throws. This also clears the handle's flag, so the
            // cleanup in the handlers does not close it a second time.
            CloseRefusedOperation(io_context);
        }
        DruneTCLIServiceUtils::ThrowOnNotSuccess(io_context.m_executeResp.status, EXECUTE_STATEMENT, *m_log,
                                                 *m_settings);
        io_context.MarkRequestHandlesPending();
        // Set only after the status check, so a failed execution can be tried again with the same
        // context.
        io_context.m_hasExecuted = true;
        // A new operation, also when the context ran one before: its result
        // is read from its first row.
        io_context.m_driverRowOffset = 0;
        io_context.m_hasMoreRows = true;
    }
    catch (const DSI::OperationCanceledException&)
    {
        // Cancellation has its own handler so that it reaches the caller with its type intact; the
        // handler below would turn it into a client error.
        CloseAbandonedOperation(io_context);
        throw;
    }
    catch (...)
    {
        // Has to come first, because the next call leaves by an exception. The cleanup handles its
        // own exceptions, so the one being handled here is still current afterwards.
        CloseAbandonedOperation(io_context);
        ClientErrors::RethrowAsClientError("DruneExecuteQueryError", io_context.GetStatement().c_str());
    }
}

// Runs the statement and, when the server rejects the translated text as wrong in syntax or
// semantics, runs the text as written once. Other errors do not lead to a second run, since
// different wording would not explain them.
void DruneTCLIServiceClient::ExecuteWithFallback(DruneHS2AutoQueryExecutionContext& io_context, bool in_reuseOperation)
{
    // Cleared at the start, so a refusal kept from an earlier attempt cannot be taken for the
    // cause of a failure in this one.
    io_context.m_generatedTextRefusal.Attach(nullptr);
    ExecuteWithAsync(io_context, in_reuseOperation);
    // Refers to the status inside the reply, which the second execution overwrites. The refusal is
    // therefore copied out before it, and the outcome is read from the reply again afterwards.
    const cli::TStatus& status = io_context.m_executeResp.status;
    if (m_settings->m_disableTranslatedToOriginalQueryFallback || io_context.m_untranslatedQuery.IsNull() ||
        IsSuccess(status) || !DruneTCLIServiceUtils::IsSyntaxOrSemanticAnalysisError(status))
    {
        return;
    }
    const std::string& untranslated = *io_context.m_untranslatedQuery;
    m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteWithFallback",
                    "Server returned semantic analysis error ---%s--- while executing translated query ---%s---. "
                    "Now execute the fall back query: %s",
                    status.errorMessage.c_str(), io_context.GetStatement().c_str(), untranslated.c_str());
    // Kept as the error it is: should the text as written fail too, this
    // refusal is what explains the failure.
    try
    {
        DruneTCLIServiceUtils::ThrowOnNotSuccess(status, EXECUTE_STATEMENT, *m_log, *m_settings);
    }
    catch (const Support::ErrorException& e)
    {
        io_context.m_generatedTextRefusal.Attach(new Support::ErrorException(e));
    }
    CloseRefusedOperation(io_context);
    // The request keeps this text. Should the transport fail from here on, the re-execution sends
    // the untranslated query.
    io_context.m_executeReq.statement = untranslated;
    // Once: the outcome of the untranslated text stands.
    ExecuteWithAsync(io_context, false);
    if (IsSuccess(io_context.m_executeResp.status))
    {
        // The text as written succeeded, so the earlier refusal explains nothing and is dropped.
        io_context.m_generatedTextRefusal.Attach(nullptr);
    }
}

// Sends the statement unless in_reuseOperation finds a handle to continue with, then polls an
// asynchronous operation to its end. In both modes m_executeResp.status holds the final outcome on
// return.
void DruneTCLIServiceClient::ExecuteWithAsync(DruneHS2AutoQueryExecutionContext& io_context, bool in_reuseOperation)
{
    // No operation is known at this point, so a pending cancel only throws and the statement is
    // never sent.
    CheckCancel(io_context, nullptr);
    if (!in_reuseOperation || !io_context.m_executeResp.__isset.operationHandle)
    {
        cli::TExecuteStatementReq& request = io_context.m_executeReq;
        if (m_settings->m_useAsyncExec)
        {
            request.__set_runAsync(true);
        }
        // The system environment rows are shaped and split as text cells
        // of plain row sets.
        if (m_settings->m_enableArrow && !io_context.m_isSysEnvTableQuery)
        {
            request.__set_canReadArrowResult(true);
            request.__set_canDownloadResult(m_settings->m_isEnableQueryResultDownload);
            request.__set_canDecompressLZ4Result(io_context.m_isLZ4ResultRequested);
        }
        // The requests keep the handle of the execution that ran before.
        io_context.TakePendingRequestHandles();
        // Nothing of an earlier attempt stays in the reply; a fresh one is
        // left as it is.
        const cli::TExecuteStatementResp& previous = io_context.m_executeResp;
        if (previous.__isset.operationHandle || previous.__isset.directResults ||
            cli::TStatusCode::SUCCESS_STATUS != previous.status.statusCode)
        {
            io_context.m_executeResp = cli::TExecuteStatementResp();
        }
        // This pointer leads into the reply and the flags describe its parts, so they are cleared
        // with it. If the call below throws, nothing of an earlier attempt is then taken as
        // received, such as a close by the server.
        io_context.m_directResults = nullptr;
        io_context.m_hasFirstPage = false;
        io_context.m_firstPageFailure = nullptr;
        io_context.m_hasDirectOperationStatus = false;
        io_context.m_hasDirectResultSetMetadata = false;
        io_context.m_hasDirectResultSet = false;
        io_context.m_hasDirectCloseOperation = false;
        // Withdrawn before sending: while the new statement is on its way, the handle of the
        // previous attempt must not be the one on offer for a cancel.
        io_context.m_publishedHandle.Withdraw();
        CallWithinQueryTimeout(&io_context, true, "ExecuteStatement",
                               [&] { GetBackendCxn().ExecuteStatement(io_context.m_executeResp, request); });
        if (m_settings->m_isDirectResultsRequested)
        {
            CheckDirectResults(io_context, io_context.m_executeResp);
        }
        // Comes after CheckDirectResults, because publishing depends on m_hasDirectCloseOperation,
        // which is set there.
        PublishOperationHandle(io_context);
    }
    // A synchronous reply already carries the result. An asynchronous one only says that the
    // server accepted the statement, and a refused statement has nothing to poll.
    if (io_context.m_executeReq.runAsync && IsSuccess(io_context.m_executeResp.status))
    {
        PollUntilFinal(io_context);
    }
    cli::TStatus& status = io_context.m_executeResp.status;
    io_context.m_isExecutionSucceeded = IsSuccess(status);
    if (status.__isset.errorMessage)
    {
        // Done after polling, so it also covers a message that PostRunAsyncProcessing put
        // together.
        DruneUtils::RestrictErrMessageLen(status.errorMessage, *m_settings);
    }
}

// Waits until the operation leaves the running states or a status call fails, then stores the
// outcome in the execute reply. A cancel or an expired time-out leaves by an exception instead.
void DruneTCLIServiceClient::PollUntilFinal(DruneHS2AutoQueryExecutionContext& io_context)
{
    cli::TGetOperationStatusReq request;
    request.operationHandle = io_context.m_executeResp.operationHandle;
    cli::TGetOperationStatusResp reply;
    reply.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
    // Starting values that let the loop begin. Without a status in the direct results, the server
    // is asked at least once.
    reply.operationState = cli::TOperationState::INITIALIZED_STATE;
    if (io_context.m_hasDirectOperationStatus)
    {
        reply = std::move(io_context.m_directResults->operationStatus);
        // The status has just been moved out, so the flag must go with it; polling resumed after a
        // reconnect would otherwise read an emptied status. A direct FINISHED_STATE also skips the
        // loop, and with it every GetOperationStatus call.
        io_context.m_hasDirectOperationStatus = false;
        const char* finished =
            cli::TOperationState::FINISHED_STATE == reply.operationState ? "Finished" : "Not finished";
        TAVRO_TRACE(3, "DirectResults operationStatus: %s", finished);
        m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteWithAsync", "DirectResults operationStatus: %s",
                        finished);
    }
    // An interval of 0, or a negative one counted as 0, polls again without a pause.
    const uint32_t pollInterval = static_cast<uint32_t>(std::max<int32_t>(0, m_settings->m_asyncExecPollInterval));
    while (IsStillRunning(reply.operationState) && IsSuccess(reply.status))
    {
        // Checked in every round and before the time-out, so a query that is both cancelled and
        // overdue reads as cancelled.
        CheckCancel(io_context, &request.operationHandle);
        ThrowIfPastQueryTimeout(io_context, request.operationHandle);
        if (0 != pollInterval)
        {
            m_clock->SleepMilliseconds(PauseBeforePoll(io_context, pollInterval));
            // The pause may have lasted right up to the deadline; checking again avoids another
            // poll after the time is up.
            ThrowIfPastQueryTimeout(io_context, request.operationHandle);
        }
        // Optional fields that a reply omits would otherwise keep the values of the previous poll,
        // such as an old error message.
        reply = cli::TGetOperationStatusResp();
        // A poll in flight (a server may hold it while the statement runs)
        // ends where the loop trips at the latest; the operation is then
        // cancelled and closed over a connection of its own.
        CallWithinQueryTimeout(&io_context, true, "GetOperationStatus",
                               [&] { GetBackendCxn().GetOperationStatus(reply, request); });
        LogStatusReply(reply, *m_log);
    }
    cli::TStatus& status = io_context.m_executeResp.status;
    // The final state and error fields stay in the reply for the processing.
    status = std::move(reply.status);
    PostRunAsyncProcessing(request, reply, status, io_context, EXECUTE_STATEMENT);
}

// Does nothing without a time-out or before the deadline; the exact moment of the deadline already
// counts as past. The cancel is sent before the throw, so that the server is told to stop work
// nobody waits for.
void DruneTCLIServiceClient::ThrowIfPastQueryTimeout(const DruneHS2AutoQueryExecutionContext& in_context,
                                                     const cli::TOperationHandle& in_handle)
{
    if (!in_context.m_isQueryTimeoutEnabled || m_clock->Now() < in_context.QueryDeadline())
    {
        return;
    }
    CancelOperation(in_handle);
    ClientErrors::Throw(Support::DIAG_TIMEOUT_EXPIRED, "DruneQueryExecTimeoutError",
                        std::to_string(in_context.m_queryTimeout).c_str());
}

// Shortens the last pause to the time that is left. With an interval of 100 ms and 30.2 ms
// remaining it returns 31, with 5 s remaining 100, and past the deadline 0.
uint32_t DruneTCLIServiceClient::PauseBeforePoll(const DruneHS2AutoQueryExecutionContext& in_context,
                                                 uint32_t in_pollInterval)
{
    if (!in_context.m_isQueryTimeoutEnabled)
    {
        return in_pollInterval;
    }
    // Rounded up, so that the pause never ends before the time-out does.
    const int64_t remaining =
        std::chrono::ceil<std::chrono::milliseconds>(in_context.QueryDeadline() - m_clock->Now()).count();
    return static_cast<uint32_t>(std::clamp<int64_t>(remaining, 0, in_pollInterval));
}

// Turns the final state of the operation into the status of the statement. io_status arrives with
// the status of the last GetOperationStatus call, so it can read as success although the operation
// itself failed.
void DruneTCLIServiceClient::PostRunAsyncProcessing(cli::TGetOperationStatusReq& in_request,
                                                    const cli::TGetOperationStatusResp& in_reply,
                                                    cli::TStatus& io_status,
                                                    DruneHS2AutoQueryExecutionContext& io_context,
                                                    const std::string& in_operationName)
{
    // Includes the states CLOSED and CANCELED: anything but FINISHED means there is no result to
    // read.
    if (cli::TOperationState::FINISHED_STATE != in_reply.operationState)
    {
        // The application's cancel ended the operation, whatever state the
        // server reports for it: the statement reads as cancelled.
        if (io_context.m_cancelFlag->load())
        {
            throw DSI::OperationCanceledException(DRUNE_ERROR, Support::tavro_wstring("DruneQueryCancelled"));
        }
        // The server ended the operation at a time-out of its own: an
        // application that retries on a time-out must see one.
        if (cli::TOperationState::TIMEDOUT_STATE == in_reply.operationState && IsSuccess(io_status))
        {
            ClientErrors::Throw(Support::DIAG_TIMEOUT_EXPIRED, "DruneServerQueryTimeoutError",
                                in_operationName.c_str());
        }
        // A failed GetOperationStatus call leaves the state unread; its
        // status holds the server's message, SQLSTATE and error code.
        const bool callFailed = !IsSuccess(io_status);
        // The poll itself may have succeeded, so the code is set here. Without it
        // ExecuteWithConnRetry would take a failed operation for a successful one.
        io_status.statusCode = cli::TStatusCode::ERROR_STATUS;
        if (in_reply.__isset.errorMessage && !in_reply.errorMessage.empty())
        {
            io_status.__set_errorMessage(in_reply.errorMessage);
        }
        else if (!callFailed)
        {
            // Used only when the server gave no message. An operation that was closed reads as
            // "ExecuteStatement finished with operation state: CLOSED_STATE".
            io_status.__set_errorMessage(in_operationName +
                                         " finished with operation state: " + StateName(in_reply.operationState));
            if (m_settings->m_isEnableAsyncQueryCancellation &&
                cli::TOperationState::CANCELED_STATE == in_reply.operationState)
            {
                // HY008 is the ODBC state for a cancelled operation. A state sent by the server
                // replaces it further down.
                io_status.__set_sqlState("HY008");
            }
        }
        if (!callFailed || in_reply.__isset.errorCode)
        {
            // After a failed call the code already in the status is kept unless the reply carries
            // one, because an unset field would overwrite it with a default.
            io_status.__set_errorCode(in_reply.errorCode);
        }
        if (in_reply.__isset.sqlState)
        {
            io_status.__set_sqlState(in_reply.sqlState);
        }
        return;
    }
    // Only a finished operation gets here, so failed ones are never registered for the heartbeat.
    if (m_settings->m_enableFetchHeartbeat)
    {
        RegisterFetchHeartbeat(io_context, in_request.operationHandle);
    }
}

void DruneTCLIServiceClient::RegisterFetchHeartbeat(DruneHS2AutoQueryExecutionContext& io_context,
                                                    const cli::TOperationHandle& in_handle)
{
    DruneDriver* driver = dynamic_cast<DruneDriver*>(DSI::DSIDriverSingleton::GetDSIDriver());
    DriverSupport::DSHeartbeatManager* manager = nullptr == driver ? nullptr : driver->GetHeartbeatManager();
    // Covers a driver of another type as well, since the failed cast leaves the manager null. The
    // query goes on without a heartbeat.
    if (nullptr == manager)
    {
        ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "PostRunAsyncProcessing",
                         "No heartbeat manager: the operation is kept alive by its reads only.");
        return;
    }
    Support::AutoPtr<DriverSupport::DSHeartbeatHandler> handler(
        new DruneFetchHeartbeatHandler(*this, m_settings->m_fetchHeartbeatInterval, in_handle, *m_log));
    if (nullptr != io_context.m_fetchHeartbeatHandler)
    {
        // The context remembers one handler. The previous one is stopped while it can still be
        // reached, before its pointer is replaced.
        io_context.m_fetchHeartbeatHandler->Stop();
    }
    // Taken before the move below, which passes the handler on to the manager and leaves the local
    // pointer without it.
    io_context.m_fetchHeartbeatHandler = handler.Get();
    manager->RegisterHeartbeatHandler(std::move(handler));
}

// Records which direct results came with a reply, for the later steps to use in place of separate
// calls. Absent ones are normal, unless the testing setting makes them an error.
template <typename Resp>
void DruneTCLIServiceClient::CheckDirectResults(DruneHS2AutoQueryExecutionContext& io_context, Resp& io_response)
{
    if (!io_response.__isset.directResults)
    {
        if (m_settings->m_enableDirectResultsTesting)
        {
            ClientErrors::Throw(Support::DIAG_GENERAL_ERROR, "DruneDirectResultRespError", nullptr);
        }
        return;
    }
    ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CheckDirectResults",
                     "Received TSparkDirectResults from the server.");
    cli::TSparkDirectResults& direct = io_response.directResults;
    // Points into the caller's reply without copying it, so the reply must stay in place for as
    // long as the context uses these results.
    io_context.m_directResults = &direct;
    io_context.m_hasDirectOperationStatus = direct.__isset.operationStatus;
    io_context.m_hasDirectResultSetMetadata = direct.__isset.resultSetMetadata;
    io_context.m_hasDirectResultSet = direct.__isset.resultSet;
    io_context.m_hasDirectCloseOperation = direct.__isset.closeOperation;
    // A closed operation is not closed again; a failed close is only worth a
    // warning.
    CheckCloseOpDirectResult(direct, io_context.m_operationHandle);
    auto flag = [](bool in_value) { return in_value ? "true" : "false"; };
    m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CheckDirectResults",
                    "Received: operationStatus=%s, resultSetMetadata=%s, resultSet=%s, closeOperation=%s",
                    flag(direct.__isset.operationStatus), flag(direct.__isset.resultSetMetadata),
                    flag(direct.__isset.resultSet), flag(direct.__isset.closeOperation));
}

// The template's body is in this source file, so the types used from other files are instantiated
// here. A further reply type needs its own line, or it will not link.
template void DruneTCLIServiceClient::CheckDirectResults<cli::TExecuteStatementResp>(DruneHS2AutoQueryExecutionContext&,
                                                                                     cli::TExecuteStatementResp&);
template void
DruneTCLIServiceClient::CheckDirectResults<cli::TGetCrossReferenceResp>(DruneHS2AutoQueryExecutionContext&,
                                                                        cli::TGetCrossReferenceResp&);
template void DruneTCLIServiceClient::CheckDirectResults<cli::TGetPrimaryKeysResp>(DruneHS2AutoQueryExecutionContext&,
                                                                                   cli::TGetPrimaryKeysResp&);

// Sends the statement again from the start on the new connection. An insert is repeated only when
// the settings allow it, since running it twice could add its rows twice.
void DruneTCLIServiceClient::ReexecAfterReconnect(DruneHS2AutoQueryExecutionContext& io_context)
{
    if (io_context.m_isInsertStatement && !m_settings->m_reexecuteInsertAfterReconnect)
    {
        // The statement may already have changed the data.
        ClientErrors::Throw(Support::DIAG_GENERAL_ERROR, "DruneInsertErrorCausingReconnect", nullptr);
    }
    // The request still names the session of the lost connection.
    SetSessionHandle(io_context.m_executeReq, Session());
    ExecuteWithFallback(io_context, false);
}

// Closes the operation of an attempt whose result is not wanted. It may be called more than once,
// because clearing the flag turns later calls into no-ops until a new handle arrives.
void DruneTCLIServiceClient::CloseRefusedOperation(DruneHS2AutoQueryExecutionContext& io_context)
{
    if (io_context.m_executeResp.__isset.operationHandle)
    {
        // Withdrawn before the close, so that the handle is no longer on offer for a cancel once
        // its operation is gone.
        io_context.m_publishedHandle.Withdraw();
        CloseOperationNoThrow(io_context.m_executeResp.operationHandle, GetBackendCxn(), *m_log);
        io_context.m_executeResp.__isset.operationHandle = false;
    }
}

// Called from exception handlers, so it must not throw: with noexcept an escaping exception would
// end the process. Every step that can fail with one therefore belongs inside the try block.
void DruneTCLIServiceClient::CloseAbandonedOperation(DruneHS2AutoQueryExecutionContext& io_context) noexcept
{
    cli::TExecuteStatementResp& reply = io_context.m_executeResp;
    // An operation that the server closed along with its direct results must not be closed again.
    const bool isClosedByServer =
        nullptr != io_context.m_directResults && io_context.m_directResults->__isset.closeOperation;
    if (!reply.__isset.operationHandle || isClosedByServer)
    {
        return;
    }
    io_context.m_publishedHandle.Withdraw();
    // Cleared before the attempt, so the operation counts as dealt with whatever happens next.
    // Only the flag changes; the handle keeps its value for the close below.
    reply.__isset.operationHandle = false;
    try
    {
        if (m_backendCxn.IsNull() || nullptr == m_backendCxn->GetCxn())
        {
            // A connection given up (a reply cut off by the time-out) is
            // not replaced only to close: the server ends the operation
            // with the session.
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseAbandonedOperation",
                              "The operation of the failed execution is left to the server: its connection was "
                              "given up.");
            return;
        }
        CloseOperationNoThrow(reply.operationHandle, *m_backendCxn->GetCxn(), *m_log);
    }
    catch (...)
    {
        // Logging failed: the execution's own error is what the caller
        // reports.
    }
}

// Offers the handle for cancelling and closes the gap for a cancel that arrived while
// ExecuteStatement was still under way. When Publish returns true, that early cancel is sent from
// here.
void DruneTCLIServiceClient::PublishOperationHandle(DruneHS2AutoQueryExecutionContext& io_context)
{
    const cli::TExecuteStatementResp& reply = io_context.m_executeResp;
    // An operation the server closed with its direct results has nothing
    // left to cancel.
    if (!reply.__isset.operationHandle || io_context.m_hasDirectCloseOperation ||
        !io_context.m_publishedHandle.Publish(reply.operationHandle))
    {
        return;
    }
    ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteWithAsync",
                     "Sending the cancel that came before the operation handle.");
    CancelOperation(reply.operationHandle);
}

// Throws once the cancel flag is set and otherwise returns at once. A null in_handle means that no
// operation exists yet, so there is nothing to cancel at the server.
void DruneTCLIServiceClient::CheckCancel(const DruneHS2AutoQueryExecutionContext& in_context,
                                         const cli::TOperationHandle* in_handle)
{
    if (!in_context.m_cancelFlag->load())
    {
        return;
    }
    // With asynchronous cancellation this method sends no cancel of its own and only ends the wait
    // by throwing.
    if (nullptr != in_handle && !DruneUtils::IsCancelQueryAsynchronously(*m_settings))
    {
        CancelOperation(*in_handle);
    }
    throw DSI::OperationCanceledException(DRUNE_ERROR, Support::tavro_wstring("DruneQueryCancelled"));
}

} // namespace Drune
} // namespace Tavro
