// Primary and foreign keys of the HiveServer2 client: GetPrimaryKeys and
// GetCrossReference, each reply made into an execution context that the
// key results fetch from like a query.
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneCatalogRequests.h"
#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneResultSetSchema.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"

#include "Support/Variant.h"
#include "Tools/trace.h"

#include <thrift/TApplicationException.h>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::TApplicationException;
using apache::thrift::transport::TTransportException;

namespace {

// Label that the entrance and trace log entries below carry. It differs from the C++ class name,
// so search a log for this text.
const char CLASS_NAME[] = "FOTCLIServiceClient";

// Tells the polling loop whether to ask again. Every state other than these three ends the wait,
// failed and cancelled ones included, so a true result must mean that the operation can still move
// on by itself.
bool IsStillRunning(cli::TOperationState::type in_state)
{
    return cli::TOperationState::INITIALIZED_STATE == in_state || cli::TOperationState::RUNNING_STATE == in_state ||
           cli::TOperationState::PENDING_STATE == in_state;
}

// A server without the call answers with an unknown-method exception; any
// other one is raised again as it came.
[[noreturn]] void ThrowTApplicationException(const TApplicationException& in_exception, const std::string& in_apiName)
{
    // Only this type is reported as a missing API, with the call's name and the server's text as
    // message parameters.
    if (TApplicationException::UNKNOWN_METHOD == in_exception.getType())
    {
        TAVROTHROW(Support::ErrorException(
            Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring("DruneUnknownThriftClientAPI"),
            std::vector<Support::tavro_wstring>{Support::tavro_wstring(in_apiName),
                                                Support::tavro_wstring(in_exception.what())}));
    }
    // A refused reply keeps its Thrift type and message, so a handler further up can still tell it
    // by type. What remains is turned into a client error that names the API.
    if (ClientErrors::IsRefusedReply(in_exception))
    {
        throw TApplicationException(in_exception.getType(), in_exception.what());
    }
    throw ClientErrors::ServerExceptionReply(in_exception, in_apiName.c_str());
}

// Restriction in_index, when the catalog function gave it, as narrow text
// into the request field.
template <typename Set>
void SetIfGiven(const std::vector<Support::Variant>& in_restrictions, size_t in_index, Set in_set)
{
    // The size test comes first because a caller may pass fewer restrictions than the request has
    // fields. With two entries, index 2 is skipped and its field stays unset, so the server sees
    // no such restriction rather than a blank one.
    if (in_index < in_restrictions.size() && !in_restrictions[in_index].GetWStringValue().IsNull())
    {
        in_set(in_restrictions[in_index].GetWStringValue().GetAsUTF8());
    }
}

// runAsync when asynchronous execution is in effect, and direct results.
template <typename Req>
void InitializeKeyRequest(Req& io_request, const DruneSettings& in_settings, Support::ILogger& in_log,
                          const char* in_function)
{
    // The callers later hand request.runAsync to the context set-up, so this one decision also
    // settles whether the reply is polled.
    if (in_settings.m_useAsyncExec)
    {
        io_request.__set_runAsync(true);
    }
    CatalogRequests::SetDirectResults(io_request, in_settings, in_log, in_function);
}

} // namespace

// Sends one key request and leaves the reply in io_context.m_catalogResp. in_send makes the actual
// Thrift call, so both key functions share the same recovery: one resend after a lost transport
// and one after an invalid session. A reply with any other error status is not judged here; the
// context set-up does that.
template <typename Req, typename Resp, typename Send>
void DruneTCLIServiceClient::SendKeyRequest(Req& io_request, DruneHS2AutoQueryExecutionContextPKFK<Resp>& io_context,
                                            const char* in_apiName, Send in_send)
{
    io_request.sessionHandle = Session();
    try
    {
        // GetBackendCxn() is called inside the lambda, and again at each resend, so that every
        // attempt uses the connection current at that moment.
        CallWithinQueryTimeout(nullptr, true, in_apiName,
                               [&] { in_send(GetBackendCxn(), io_context.m_catalogResp, io_request); });
    }
    catch (TTransportException& e)
    {
        // If this throws, nothing is resent and the exception leaves the function.
        ReconnectAfterLostTransport(e, in_apiName);
        // Thrift's read fills in only the fields present in the message, so a reply half read
        // before the loss could leave old values and isset marks behind. The resend therefore
        // starts from an empty reply.
        io_context.m_catalogResp = Resp();
        in_send(GetBackendCxn(), io_context.m_catalogResp, io_request);
    }
    catch (const TApplicationException& e)
    {
        ThrowTApplicationException(e, in_apiName);
    }
    if (DruneTCLIServiceUtils::IsInvalidSessionHandleError(io_context.m_catalogResp.status, *m_settings))
    {
        // The old handle is still in the request and tells ReopenSession which session was
        // rejected. Only afterwards is the new one copied in; without that copy the resend would
        // name the dead session again.
        ReopenSession(io_request.sessionHandle);
        io_request.sessionHandle = Session();
        io_context.m_catalogResp = Resp();
        in_send(GetBackendCxn(), io_context.m_catalogResp, io_request);
    }
}

// Returns a reference to the live flag, not a copy of its value, so a cancel set later can still
// be seen through it. When no flag is bound, the shared constant stands in and callers need no
// null check.
const std::atomic<bool>& DruneTCLIServiceClient::KeyRowsCancelFlag() const
{
    return nullptr != m_boundCancelFlag ? *m_boundCancelFlag : WILL_NOT_CANCEL;
}

// Restrictions are read by position: 0 catalog, 1 schema, 2 table. The caller owns the returned
// context; on failure an exception leaves instead and no context is returned.
DruneQueryExecutionContext* DruneTCLIServiceClient::GetPrimaryKeys(const std::vector<Support::Variant>& in_restrictions,
                                                                   DSI::IColumns& in_columns)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetPrimaryKeys");
    // Stays in scope until the function returns, so it spans the request, the wait for the
    // operation and the schema set-up.
    const CatalogBound bound(*this);
    try
    {
        cli::TGetPrimaryKeysReq request;
        SetIfGiven(in_restrictions, 0, [&](const std::string& in_value) { request.__set_catalogName(in_value); });
        SetIfGiven(in_restrictions, 1, [&](const std::string& in_value) { request.__set_schemaName(in_value); });
        SetIfGiven(in_restrictions, 2, [&](const std::string& in_value) { request.__set_tableName(in_value); });
        InitializeKeyRequest(request, *m_settings, *m_log, "GetPrimaryKeys");
        // The AutoPtr holds the context until Detach, so an exception from the send or the set-up
        // destroys it during unwinding, before the handler below runs.
        Support::AutoPtr<DruneHS2AutoQueryExecutionContextPK> context(new DruneHS2AutoQueryExecutionContextPK(
            &m_backendCxn, *m_settings, std::string(), KeyRowsCancelFlag(), *m_log));
        // The rows are fetched page by page after the request: each page
        // under the statement's query time-out, as a query's are.
        SetQueryTimeout(*context);
        SendKeyRequest(request, *context, "GetPrimaryKeys",
                       [](DruneTCLIServiceIf& in_cxn, cli::TGetPrimaryKeysResp& out_reply,
                          const cli::TGetPrimaryKeysReq& in_request) { in_cxn.GetPrimaryKeys(out_reply, in_request); });
        InitializeExecutionContextForPrimaryKeysForeignKeys(*context, in_columns, "GetPrimaryKeys", request.runAsync);
        return context.Detach();
    }
    catch (...)
    {
        ClientErrors::RethrowAsClientError("DruneClientUnknownError", "GetPrimaryKeys");
    }
}

// Works as GetPrimaryKeys does, but with two tables: positions 0 to 2 restrict the parent side and
// 3 to 5 the foreign side. With only 2 and 5 given, the request carries just the two table names.
DruneQueryExecutionContext* DruneTCLIServiceClient::GetForeignKeys(const std::vector<Support::Variant>& in_restrictions,
                                                                   DSI::IColumns& in_columns)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetForeignKeys");
    const CatalogBound bound(*this);
    try
    {
        cli::TGetCrossReferenceReq request;
        SetIfGiven(in_restrictions, 0, [&](const std::string& in_value) { request.__set_parentCatalogName(in_value); });
        SetIfGiven(in_restrictions, 1, [&](const std::string& in_value) { request.__set_parentSchemaName(in_value); });
        SetIfGiven(in_restrictions, 2, [&](const std::string& in_value) { request.__set_parentTableName(in_value); });
        SetIfGiven(in_restrictions, 3, [&](const std::string& in_value) { request.__set_foreignCatalogName(in_value); });
        SetIfGiven(in_restrictions, 4, [&](const std::string& in_value) { request.__set_foreignSchemaName(in_value); });
        SetIfGiven(in_restrictions, 5, [&](const std::string& in_value) { request.__set_foreignTableName(in_value); });
        InitializeKeyRequest(request, *m_settings, *m_log, "GetForeignKeys");
        Support::AutoPtr<DruneHS2AutoQueryExecutionContextFK> context(new DruneHS2AutoQueryExecutionContextFK(
            &m_backendCxn, *m_settings, std::string(), KeyRowsCancelFlag(), *m_log));
        // The rows are fetched page by page after the request: each page
        // under the statement's query time-out, as a query's are.
        SetQueryTimeout(*context);
        // Server errors carry the Thrift call's name, GetCrossReference, while the log entry and
        // the fallback client error use GetForeignKeys.
        SendKeyRequest(request, *context, "GetCrossReference",
                       [](DruneTCLIServiceIf& in_cxn, cli::TGetCrossReferenceResp& out_reply,
                          const cli::TGetCrossReferenceReq& in_request) {
                           in_cxn.GetCrossReference(out_reply, in_request);
                       });
        InitializeExecutionContextForPrimaryKeysForeignKeys(*context, in_columns, "GetCrossReference",
                                                            request.runAsync);
        return context.Detach();
    }
    catch (...)
    {
        ClientErrors::RethrowAsClientError("DruneClientUnknownError", "GetForeignKeys");
    }
}

// Turns the reply in m_catalogResp into a context that can be fetched from: it records the
// operation handle, polls an asynchronous operation to its end, checks the status, gets the
// metadata, and then builds columns and data retrievers. The order matters, since each step reads
// what the earlier ones stored.
template <typename Resp>
void DruneTCLIServiceClient::InitializeExecutionContextForPrimaryKeysForeignKeys(
    DruneHS2AutoQueryExecutionContextPKFK<Resp>& io_context, DSI::IColumns& in_outputColumns,
    const std::string& in_apiName, bool in_runAsync)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeExecutionContextForPrimaryKeysForeignKeys");
    Resp& reply = io_context.m_catalogResp;
    if (reply.__isset.operationHandle)
    {
        // From here the context closes the server operation, also when the
        // wait or the schema fails and the context is dropped.
        io_context.m_executeResp.__set_operationHandle(reply.operationHandle);
        io_context.m_hasExecuted = true;
        NoteCatalogOperation(reply.operationHandle);
    }
    // Comes before the direct-result flags of the context are read below, for the operation status
    // and later for the metadata.
    CheckDirectResults(io_context, reply);
    // A synchronous reply needs no wait, and a failed one skips the polling and is raised by the
    // status check after this block.
    if (in_runAsync && CatalogRequests::IsSuccess(reply.status))
    {
        cli::TGetOperationStatusReq request;
        request.operationHandle = reply.operationHandle;
        cli::TGetOperationStatusResp status;
        // These starting values let the loop run at least once when no direct status came with the
        // reply.
        status.operationState = cli::TOperationState::INITIALIZED_STATE;
        status.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
        if (io_context.m_hasDirectOperationStatus)
        {
            // A direct status replaces the starting values. If it already says finished, the loop
            // is not entered and no status call is made. The flag is cleared so that the status is
            // used once.
            status = io_context.m_directResults->operationStatus;
            io_context.m_hasDirectOperationStatus = false;
            const char* finished =
                cli::TOperationState::FINISHED_STATE == status.operationState ? "Finished" : "Not finished";
            TAVRO_TRACE(3, "DirectResults operationStatus: %s", finished);
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeExecutionContextForPrimaryKeysForeignKeys",
                            "DirectResults operationStatus: %s", finished);
        }
        // Clamped before the cast: a setting of -5 becomes 0, meaning no pause, where a bare cast
        // would give a sleep of 4294967291 milliseconds.
        const uint32_t interval = static_cast<uint32_t>(std::max<int32_t>(0, m_settings->m_asyncExecPollInterval));
        // Ends when the operation leaves the running states or when a status call itself reports
        // failure.
        while (IsStillRunning(status.operationState) && CatalogRequests::IsSuccess(status.status))
        {
            // Checked before every pause and status call, so a cancel is noticed at the latest on
            // the next round.
            CheckCancel(io_context, &request.operationHandle);
            if (0 != interval)
            {
                // The pause precedes the call. With an interval of 100, an operation that takes
                // 250 milliseconds is seen as finished at about 300, on the third poll.
                m_clock->SleepMilliseconds(interval);
            }
            // Emptied for each poll, so that no optional field of the previous answer, such as an
            // error text, lingers in this one.
            status = cli::TGetOperationStatusResp();
            CallWithinQueryTimeout(nullptr, true, "GetOperationStatus",
                                   [&] { GetBackendCxn().GetOperationStatus(status, request); });
        }
        // The reply's own status only said that the operation was started. The last polled status
        // takes its place, so the check below judges the outcome.
        reply.status = status.status;
        PostRunAsyncProcessing(request, status, reply.status, io_context, in_apiName);
    }
    DruneTCLIServiceUtils::ThrowOnNotSuccess(reply.status, in_apiName, *m_log, *m_settings);
    // Set here too, for a successful reply that came without an operation handle.
    io_context.m_hasExecuted = true;
    io_context.m_isSysEnvTableQuery = false;
    io_context.m_resultSetMetadataReq.operationHandle = reply.operationHandle;
    io_context.m_fetchReq.operationHandle = reply.operationHandle;
    io_context.m_resultSetMetadataResp.Attach(new cli::TGetResultSetMetadataResp());
    // Metadata that arrived with the reply is passed along; otherwise the argument is null. The
    // flag is cleared only after this use.
    GetHiveResultSetSchemaWithProtocolShortCut(
        io_context.m_resultSetMetadataReq, *io_context.m_resultSetMetadataResp,
        io_context.m_hasDirectResultSetMetadata ? io_context.m_directResults : nullptr, nullptr);
    io_context.m_hasDirectResultSetMetadata = false;
    DruneTCLIServiceUtils::ThrowOnNotSuccess(io_context.m_resultSetMetadataResp->status, "GetResultSetMetadata",
                                             *m_log, *m_settings);
    LogHiveResultSetSchema(io_context.m_resultSetMetadataResp->schema);
    _DruneResultSetSchema& schema = *io_context.m_resultSetSchema;
    // The columns are built from the catalog function's own column list; the server's schema is
    // not an argument here.
    schema.m_ownedColumns = DruneHiveResultSetUtilities::CreateResultSetColumns(&in_outputColumns, *m_settings,
                                                                               *m_log, false, nullptr);
    // A plain pointer into m_ownedColumns, which keeps the ownership. Whoever replaces the owned
    // columns must set this again, or it dangles.
    schema.m_columns = schema.m_ownedColumns.Get();
    schema.m_isFromExecution = true;
    PrepareExecutionContextAfterExection(io_context);
    RefreshProtocolVersion();
    // Read only after the protocol version has been refreshed. It picks the retrievers for
    // column-wise or row-wise results.
    if (m_isColumnarResult)
    {
        CreateColumnarDataRetrievers(io_context);
    }
    else
    {
        CreateRowBasedDataRetrievers(io_context);
    }
}

} // namespace Drune
} // namespace Tavro
