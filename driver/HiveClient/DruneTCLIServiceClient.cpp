#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneSocketDeadline.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/Utils/DruneUtils.h"

#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/IWarningListener.h"
#include "ThriftExtension/SaslException.h"
#include "ThriftExtension/TETSSLException.h"
#include "ThriftExtension/TEConnectFailure.h"
#include "ThriftExtension/TEUtils.h"
#include "ThriftExtension/TETSocket.h"
#include "DSI/OperationCanceledException.h"

#include <thrift/transport/TSocket.h>

#include <sys/socket.h>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransportException;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOTCLIServiceClient";

// What the cancel and close after a time-out may add to the call's wait.
constexpr std::chrono::milliseconds CANCEL_AND_CLOSE_BUDGET(300);

// HIVE_CLI_SERVICE_PROTOCOL_V6 and later read row sets as columns.
const int32_t LAST_ROW_BASED_PROTOCOL = cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V5;

using ClientErrors::RethrowAsClientError;
using ClientErrors::ThrowHiveError;

[[noreturn]] void ThrowClientError(Support::DiagState in_state, const char* in_key, const char* in_text)
{
    ClientErrors::Throw(in_state, in_key, in_text);
}

// A wait for the server that its socket time-out ended: the server took the
// connection but did not answer in the time the application allows one wait.
bool IsSocketTimeout(const TTransportException& in_cause)
{
    return TTransportException::TIMED_OUT == in_cause.getType();
}

// The server closed or reset the connection ("Could not refill buffer": the
// HTTP transport's end of input before a whole reply).
bool IsConnectionLost(const TTransportException& in_cause)
{
    const std::string what = in_cause.what();
    return TTransportException::END_OF_FILE == in_cause.getType() || std::string::npos != what.find("ECONNRESET") ||
           std::string::npos != what.find("Could not refill buffer") ||
           std::string::npos != what.find("reset by peer") || std::string::npos != what.find("Broken pipe");
}

// The message names the wait and the key that sets it; the transport's own
// text (a library constant) goes to the log only.
[[noreturn]] void ThrowSocketTimeout(const DruneSettings& in_settings)
{
    TAVROTHROW(Support::ErrorException(
        Support::DIAG_CONN_TIMEOUT_EXPIRED, DRUNE_ERROR, Support::tavro_wstring("DruneSocketTimeoutError"),
        std::vector<Support::tavro_wstring>{Support::tavro_wstring(std::to_string(in_settings.m_socketTimeout))}));
}

void LogOperationStatus(const cli::TGetOperationStatusResp& in_reply, Support::ILogger& in_log)
{
    if (!ClientLog::IsDebug(in_log))
    {
        return;
    }
    const auto state = cli::_TOperationState_VALUES_TO_NAMES.find(in_reply.operationState);
    const std::string stateName =
        cli::_TOperationState_VALUES_TO_NAMES.end() == state ? std::to_string(in_reply.operationState) : state->second;
    in_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SendFetchHeartbeat",
                    "TGetOperationStatusResp: __isset.operationState=%d __isset.sqlState=%d __isset.errorCode=%d "
                    "__isset.errorMessage=%d errorCode=%d errorMessage=\"%s\" operationState=%s sqlState=%s",
                    in_reply.__isset.operationState, in_reply.__isset.sqlState, in_reply.__isset.errorCode,
                    in_reply.__isset.errorMessage, in_reply.errorCode, in_reply.errorMessage.c_str(), stateName.c_str(),
                    in_reply.sqlState.c_str());
}

} // namespace

DruneTCLIServiceClient::DruneTCLIServiceClient(Support::ILogger& in_log, DruneSettings& in_settings,
                                               Support::IWarningListener& in_connectionListener,
                                               Support::IWarningListener* in_statementListener,
                                               DruneHiveCxnPool& in_pool, DruneSessionManager& in_sessionManager,
                                               std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers)
    : IDruneHiveClient(&in_log, &in_settings, &in_connectionListener, in_statementListener, &in_pool),
      m_clock(&DruneExecutionClock::Real()),
      m_sessionManager(in_sessionManager),
      m_serverSidePropertyManagers(in_serverSidePropertyManagers),
      m_protocolVersion(in_sessionManager.GetProtocolVersion()),
      m_isColumnarResult(m_protocolVersion > LAST_ROW_BASED_PROTOCOL)
{
}

DruneTCLIServiceClient::~DruneTCLIServiceClient() = default;

DruneTCLIServiceIf& DruneTCLIServiceClient::GetBackendCxn()
{
    if (!m_backendCxn.IsNull() && nullptr != m_backendCxn->GetCxn() &&
        (m_backendCxn->GetCxn()->IsOutOfStep() || m_backendCxn->GetCxn()->IsLateReplyDue()))
    {
        // A call on it was cut short: the next call takes another, while
        // this one waits for its late reply (or goes, when out of step).
        ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetBackendCxn",
                         "The connection awaits a late reply or is out of step: it is given back.");
        Support::CriticalSectionLock lock(m_reconnectLock);
        m_cxnPool->GiveBack(std::move(m_backendCxn));
    }
    if (m_backendCxn.IsNull())
    {
        try
        {
            if (nullptr == m_boundCancelFlag || m_wait.IsRunning())
            {
                // A call in progress opens it under its own watch.
                m_backendCxn = m_cxnPool->GetHS2Cxn();
            }
            else
            {
                OpenBackendCxnInterruptibly();
            }
        }
        catch (const TTransportException& e)
        {
            // A new connection the server refused fails as the connect's
            // first would, naming Host and Port: no connection was lost, so
            // none is reconnected.
            ThriftExtension::TEThrowIfOpenCauseKnown(e, ConnectAttempt());
            throw;
        }
    }
    return *m_backendCxn->GetCxn();
}

cli::TSessionHandle& DruneTCLIServiceClient::Session()
{
    DruneTCLIServiceIf& cxn = GetBackendCxn();
    return m_sessionManager.GetSession(cxn, IsStatementClient());
}

void DruneTCLIServiceClient::ReopenSession(cli::TSessionHandle& io_handle)
{
    std::string lost;
    DruneUtils::EncodeToHex(io_handle.sessionId.guid, lost);
    DruneTCLIServiceIf& cxn = GetBackendCxn();
    if (!m_sessionManager.OpenNewSession(io_handle, cxn, IsStatementClient()))
    {
        return;
    }
    std::string opened;
    DruneUtils::EncodeToHex(io_handle.sessionId.guid, opened);
    m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ReopenSession",
                      "The server lost session %s; session %s replaces it.", lost.c_str(), opened.c_str());
    PostSessionReopenedWarning(lost);
    if (m_isPreparedForLaterExecution)
    {
        m_sessionReplacedAtPrepare = lost;
    }
}

void DruneTCLIServiceClient::PostSessionReopenedWarning(const std::string& in_lostSession)
{
    Support::IWarningListener* const listener =
        nullptr != m_retrieverWarningListener ? m_retrieverWarningListener : m_warningListener;
    if (nullptr != listener)
    {
        listener->PostWarning(Support::DIAG_GENERAL_WARNING, DRUNE_ERROR, tavro_wstring("DruneSessionReopenedWarning"),
                              {tavro_wstring(in_lostSession)}, -1, -1);
    }
}

void DruneTCLIServiceClient::BeginPrepare(bool in_isForLaterExecution)
{
    m_isPreparedForLaterExecution = in_isForLaterExecution;
    m_sessionReplacedAtPrepare.clear();
}

void DruneTCLIServiceClient::BeginExecution()
{
    m_isPreparedForLaterExecution = false;
    if (!m_sessionReplacedAtPrepare.empty())
    {
        PostSessionReopenedWarning(m_sessionReplacedAtPrepare);
        m_sessionReplacedAtPrepare.clear();
    }
}

void DruneTCLIServiceClient::OpenBackendCxnInterruptibly()
{
    // A statement's connection opened between its calls (a new statement's
    // first, the next after one was given up): SQLCancel ends its TLS or
    // SASL handshake too, once TCP has connected.
    // The query time-out of the request or execution it serves bounds the
    // opening as it bounds the calls after it.
    const DruneHS2AutoQueryExecutionContext* const bound =
        nullptr != m_catalogContext ? m_catalogContext : m_executingContext;
    apache::thrift::transport::TSocket* noSocket = nullptr;
    std::optional<DruneSocketDeadline> deadline;
    if (nullptr != bound && bound->m_isQueryTimeoutEnabled)
    {
        deadline.emplace(noSocket, *m_settings,
                         DruneSocketDeadline::Clock::now() + (bound->QueryDeadline() - m_clock->Now()));
    }
    ThriftExtension::TESocketWatch::Scope watch(&m_wait);
    m_wait.Begin(true);
    DruneInterruptibleWait::Outcome outcome;
    try
    {
        m_backendCxn = m_cxnPool->GetHS2Cxn();
        // A TLS handshake, and an HTTP connection, would otherwise wait in
        // the first call, which a statement's execution must not cut off.
        m_backendCxn->GetCxn()->Open();
        if (auto* const socket =
                dynamic_cast<apache::thrift::transport::TETSocket*>(m_backendCxn->GetCxn()->GetTSocketPtrRef()))
        {
            socket->CompleteHandshake();
        }
        outcome = m_wait.End();
        // The opening's bound is not the calls': their own bounds are set
        // call by call.
        deadline.reset();
        if (nullptr != m_backendCxn->GetCxn()->GetTSocketPtrRef())
        {
            DruneHiveCxnFactory::ApplySocketTimeout(*m_backendCxn->GetCxn()->GetTSocketPtrRef(), *m_settings);
        }
    }
    catch (...)
    {
        outcome = m_wait.End();
        if (!outcome.isWaitEnded && !m_boundCancelFlag->load())
        {
            if (deadline && deadline->HasPassed())
            {
                m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "OpenBackendCxnInterruptibly",
                                "The query time-out of %u s ended the opening of a connection.", bound->m_queryTimeout);
                TAVROTHROW(Support::ErrorException(
                    Support::DIAG_TIMEOUT_EXPIRED, DRUNE_ERROR, Support::tavro_wstring("DruneQueryReplyTimeoutError"),
                    std::vector<Support::tavro_wstring>{Support::tavro_wstring(std::to_string(bound->m_queryTimeout)),
                                                        Support::tavro_wstring("the opening of a new connection")}));
            }
            throw;
        }
    }
    if (!outcome.isWaitEnded && !outcome.isMarked && !m_boundCancelFlag->load())
    {
        return;
    }
    ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "OpenBackendCxnInterruptibly",
                     "A cancel came while the connection opened.");
    {
        // A connection opened now whose handshake was cut off goes; one the
        // pool lent open (the session's, perhaps) goes back.
        Support::CriticalSectionLock lock(m_reconnectLock);
        if (outcome.isOpenedSocketShutDown)
        {
            m_cxnPool->Discard(std::move(m_backendCxn));
        }
        else
        {
            m_cxnPool->GiveBack(std::move(m_backendCxn));
        }
    }
    throw DSI::OperationCanceledException(DRUNE_ERROR, Support::tavro_wstring("DruneQueryCancelled"));
}

void DruneTCLIServiceClient::Connect()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Connect");
    GetBackendCxn();
}

DruneQueryExecutionContext* DruneTCLIServiceClient::CreateQueryExecutionContext(
    const std::string& in_query, const std::atomic<bool>& in_cancelFlag, bool in_isExecuteOnly,
    const DruneStatement* in_statement, _DruneResultSetSchema* in_schema, const std::string* in_untranslatedQuery)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateQueryExecutionContext");
    DruneHS2AutoQueryExecutionContext* const context =
        new DruneHS2AutoQueryExecutionContext(&m_backendCxn, *m_settings, in_query, in_cancelFlag, *m_log, in_statement,
                                              in_isExecuteOnly, in_schema, in_untranslatedQuery);
    // A statement's close waits within its bounds; the connection's own
    // client has none to give.
    if (nullptr != m_boundCancelFlag)
    {
        context->m_closer = this;
        ++m_liveExecutions;
    }
    return context;
}

std::string DruneTCLIServiceClient::GetInfo(cli::TGetInfoType::type in_type)
{
    DruneTCLIServiceIf& cxn = GetBackendCxn();
    cli::TGetInfoReq request;
    request.sessionHandle = m_sessionManager.GetSession(cxn, IsStatementClient());
    request.infoType = in_type;
    cli::TGetInfoResp response;
    try
    {
        cxn.GetInfo(response, request);
    }
    catch (const TTransportException& e)
    {
        // An empty name would read as a server that is not Spark: a lost
        // connection is reported as such.
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetInfo", "GetInfo failed: %s", e.what());
        ThrowClientError(Support::DIAG_COMM_LINK_FAILURE, "DruneConnFailedWithError", e.what());
    }
    if (response.status.statusCode >= cli::TStatusCode::STILL_EXECUTING_STATUS)
    {
        return std::string();
    }
    return response.infoValue.stringValue;
}

std::string DruneTCLIServiceClient::GetServerName()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetServerName");
    return GetInfo(cli::TGetInfoType::CLI_SERVER_NAME);
}

std::string DruneTCLIServiceClient::GetServerVersion()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetServerVersion");
    if (m_settings->m_isLivyServer)
    {
        return GetServerVersionViaVersionQuery();
    }
    return GetInfo(cli::TGetInfoType::CLI_DBMS_VER);
}

ThriftExtension::TEConnectAttempt DruneTCLIServiceClient::ConnectAttempt() const
{
    return {m_settings->m_host, m_settings->m_port, m_settings->m_transportMode, m_settings->m_isSSL,
            m_settings->m_httpPath};
}

void DruneTCLIServiceClient::TestConnection()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "TestConnection");
    const bool isSasl = ThriftExtension::TE_TRANSPORT_SASL == m_settings->m_transportMode;
    // Once the SASL or TLS handshake has gone through, the server speaks the
    // framing asked for: a connection it closes afterwards is lost, not a
    // sign of another framing.
    bool isHandshakeDone = false;
    // A server that closes after a silence is told from one that closes at once.
    const auto started = std::chrono::steady_clock::now();
    try
    {
        DruneTCLIServiceIf& cxn = GetBackendCxn();
        isHandshakeDone = isSasl || m_settings->m_isSSL;
        m_sessionManager.GetSession(cxn, IsStatementClient());
        RefreshProtocolVersion();
    }
    catch (const Support::ErrorException&)
    {
        throw;
    }
    catch (const ThriftExtension::TETSSLException& e)
    {
        ThriftExtension::TEUtils::CheckAndThrowConnectionError(e, isSasl);
        ThrowHiveError(e.what());
    }
    catch (const sasl::SaslException& e)
    {
        ThriftExtension::TEUtils::RethrowSaslException(e);
    }
    catch (const TTransportException& e)
    {
        if (isHandshakeDone && IsConnectionLost(e))
        {
            ThrowClientError(Support::DIAG_CLIENT_UNABLE_TO_CONNECT, "DruneConnFailedWithError", e.what());
        }
        // A cause the reply names (or its absence does) comes first; a
        // time-out it cannot explain is the socket time-out's.
        ThriftExtension::TEThrowIfConnectCauseKnown(e, ConnectAttempt(), std::chrono::steady_clock::now() - started);
        if (IsSocketTimeout(e))
        {
            m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "TestConnection",
                            "The server did not answer within the socket time-out of %d s: %s",
                            m_settings->m_socketTimeout, e.what());
            ThrowSocketTimeout(*m_settings);
        }
        ThriftExtension::TEUtils::CheckAndThrowConnectionError(e, *m_settings, m_settings->m_transportMode);
        ThrowHiveError(e.what());
    }
    catch (const apache::thrift::TException& e)
    {
        // A reply in another framing fails in the protocol, as nonsense.
        ThriftExtension::TEThrowIfConnectCauseKnown(e, ConnectAttempt(), std::chrono::steady_clock::now() - started);
        ThrowHiveError(e.what());
    }
    catch (...)
    {
        ThrowClientError(Support::DIAG_GENERAL_ERROR, "DruneTestConnectionUnknownError", nullptr);
    }
}

void DruneTCLIServiceClient::AsyncCancelQuery(DruneQueryExecutionContext& in_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "AsyncCancelQuery");
    DruneHS2AutoQueryExecutionContext& context = dynamic_cast<DruneHS2AutoQueryExecutionContext&>(in_context);
    const std::optional<cli::TOperationHandle> handle = context.m_publishedHandle.GetOrKeepCancel();
    if (!handle)
    {
        // The executing thread sends it once ExecuteStatement answers.
        ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "AsyncCancelQuery",
                         "No operation handle yet: the cancel is kept until it arrives.");
        return;
    }
    // The executing thread closes the operation only once this is answered.
    struct Answered
    {
        DrunePublishedOperationHandle& published;
        ~Answered() { published.CancelAnswered(); }
    } answered{context.m_publishedHandle};
    cli::TCancelOperationReq request;
    request.operationHandle = *handle;
    try
    {
        cli::TCancelOperationResp response;
        {
            // Never the connection the executing thread may be blocked on.
            // One whose call failed is given up: its reply may still come.
            Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> own = m_cxnPool->GetHS2Cxn();
            try
            {
                own->GetCxn()->CancelOperation(response, request);
            }
            catch (...)
            {
                m_cxnPool->GiveBack(std::move(own));
                throw;
            }
        }
        if (response.status.statusCode >= cli::TStatusCode::STILL_EXECUTING_STATUS)
        {
            // Delivered: the server no longer runs the operation (it ended,
            // failed or was closed), which is all a cancel asks for.
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "AsyncCancelQuery",
                              "The server answered the cancel with an error; the operation has ended: %s",
                              response.status.errorMessage.c_str());
        }
    }
    catch (...)
    {
        RethrowAsClientError("DruneAsyncCancelQueryError");
    }
}

void DruneTCLIServiceClient::CloseWithinBounds(cli::TOperationHandle in_handle, unsigned in_queryTimeout) noexcept
{
    try
    {
        if (m_backendCxn.IsNull() || nullptr == m_backendCxn->GetCxn())
        {
            return;
        }
        DruneTCLIServiceIf& cxn = *m_backendCxn->GetCxn();
        bool isCutShort = false;
        DruneInterruptibleWait::Outcome outcome;
        {
            std::optional<DruneSocketDeadline> deadline;
            if (0 != in_queryTimeout)
            {
                deadline.emplace(cxn.GetTSocketPtrRef(), *m_settings,
                                 DruneSocketDeadline::Clock::now() + std::chrono::seconds(in_queryTimeout));
            }
            ThriftExtension::TESocketWatch::Scope watch(&m_wait);
            m_wait.Begin(true);
            try
            {
                cli::TCloseOperationReq request;
                request.operationHandle = std::move(in_handle);
                cli::TCloseOperationResp response;
                cxn.CloseOperation(response, request);
            }
            catch (const TTransportException& e)
            {
                isCutShort = true;
                m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseWithinBounds",
                                  "The close of the operation did not finish: %s", e.what());
            }
            outcome = m_wait.End();
        }
        if (!isCutShort && !outcome.isWaitEnded)
        {
            return;
        }
        // The reply may still come: the connection waits for it apart. The
        // server closes the operation with the session if it never got it.
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseWithinBounds",
                          "The operation is left to be closed with the session (%s).",
                          outcome.isWaitEnded ? "SQLCancel" : "its bound ended the wait");
        Support::CriticalSectionLock lock(m_reconnectLock);
        m_cxnPool->GiveBack(std::move(m_backendCxn));
    }
    catch (const std::exception& e)
    {
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseWithinBounds", "Closing the operation failed: %s",
                          e.what());
    }
    catch (...)
    {
        // Never out of a destructor.
    }
}

void DruneTCLIServiceClient::ExecutionEnded() noexcept
{
    // Executions of the engine's tables may share the client, each reading
    // on a thread of its own: the connection goes back with the last.
    if (0 != --m_liveExecutions || m_wait.IsRunning())
    {
        return;
    }
    Support::CriticalSectionLock lock(m_reconnectLock);
    m_cxnPool->GiveBack(std::move(m_backendCxn));
}

void DruneTCLIServiceClient::CancelOperation(const cli::TOperationHandle& in_handle)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CancelOperation");
    cli::TCancelOperationReq request;
    request.operationHandle = in_handle;
    try
    {
        // Within what a call may take past its bound; a server that does not
        // answer in it closes the operation with the session.
        const auto bound = DruneSocketDeadline::Clock::now() + CANCEL_AND_CLOSE_BUDGET;
        DruneTCLIServiceIf* cxn = nullptr;
        {
            // A connection opened now takes the bound from the start; the
            // bound ends with the cancel, so it is set on the socket alone
            // below, whose settings' time-outs then come back.
            apache::thrift::transport::TSocket* noSocket = nullptr;
            DruneSocketDeadline opening(noSocket, *m_settings, bound);
            cxn = &GetBackendCxn();
        }
        DruneSocketDeadline waiting(cxn->GetTSocketPtrRef(), *m_settings, bound);
        cli::TCancelOperationResp response;
        cxn->CancelOperation(response, request);
    }
    catch (const std::exception& e)
    {
        // A reply may still come on it: the connection waits for it apart.
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CancelOperation", "The cancel did not finish: %s",
                          e.what());
        Support::CriticalSectionLock lock(m_reconnectLock);
        m_cxnPool->GiveBack(std::move(m_backendCxn));
    }
    catch (...)
    {
        // The caller reports the cancel or the time-out by itself.
        Support::CriticalSectionLock lock(m_reconnectLock);
        m_cxnPool->GiveBack(std::move(m_backendCxn));
    }
}

bool DruneTCLIServiceClient::SendFetchHeartbeat(cli::TOperationHandle& in_handle)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "SendFetchHeartbeat");
    try
    {
        cli::TGetOperationStatusReq request;
        request.operationHandle = in_handle;
        cli::TGetOperationStatusResp reply;
        // A heartbeat later than its interval is late anyway; a longer wait
        // would hold up every other connection's heartbeats.
        const std::chrono::seconds interval(std::max<uint32_t>(1, m_settings->m_fetchHeartbeatInterval));
        CallOnOwnCxn(DruneSocketDeadline::Clock::now() + interval,
                     [&](DruneTCLIServiceIf& io_cxn) { io_cxn.GetOperationStatus(reply, request); });
        if (reply.status.statusCode >= cli::TStatusCode::STILL_EXECUTING_STATUS)
        {
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SendFetchHeartbeat",
                              "The GetOperationStatus API call did not return a success status.");
            return false;
        }
        LogOperationStatus(reply, *m_log);
        if (cli::TOperationState::FINISHED_STATE != reply.operationState)
        {
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SendFetchHeartbeat",
                              "The GetOperationStatus API call did not return FINISHED_STATE as the operation state.");
            return false;
        }
        return true;
    }
    catch (Support::ErrorException& e)
    {
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SendFetchHeartbeat",
                          "An error occurred while attempting to send a fetch heartbeat. Error detail: %s",
                          e.GetMessageText(nullptr, "en-US").GetAsUTF8().c_str());
    }
    catch (const std::exception& e)
    {
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SendFetchHeartbeat",
                          "An error occurred while attempting to send a fetch heartbeat. Error detail: %s", e.what());
    }
    catch (...)
    {
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SendFetchHeartbeat",
                          "An unknown error occurred while attempting to send a fetch heartbeat.");
    }
    return false;
}

void DruneTCLIServiceClient::CallWithinQueryTimeout(const DruneHS2AutoQueryExecutionContext* in_context,
                                                    bool in_sinceQueryStart, const char* in_callName,
                                                    const std::function<void()>& in_call)
{
    // An exception the server answers with names the call it answered.
    const std::function<void()> named = [&] { ClientErrors::CallNamed(in_callName, in_call); };
    // A call of a catalog request takes the request's bound, counted from
    // the start of the request.
    if (nullptr == in_context && nullptr != m_catalogContext)
    {
        in_context = m_catalogContext;
        in_sinceQueryStart = true;
    }
    if (nullptr == in_context || !in_context->m_isQueryTimeoutEnabled)
    {
        try
        {
            CallInterruptibly(in_context, named);
        }
        catch (const TTransportException& e)
        {
            if (nullptr != in_context && IsSocketTimeout(e))
            {
                CancelAndCloseAfterTimeout(*in_context);
            }
            throw;
        }
        return;
    }
    const auto remaining = in_sinceQueryStart
                               ? in_context->QueryDeadline() - m_clock->Now()
                               : std::chrono::steady_clock::duration(std::chrono::seconds(in_context->m_queryTimeout));
    bool isExpired = false;
    {
        DruneTCLIServiceIf* const cxn = &GetBackendCxn();
        DruneSocketDeadline deadline(cxn->GetTSocketPtrRef(), *m_settings,
                                     DruneSocketDeadline::Clock::now() + remaining);
        // A call SQLCancel cut short gives its connection up: the deadline
        // must not reach into it afterwards.
        auto forgetGivenUp = [&] {
            if (m_backendCxn.IsNull() || cxn != m_backendCxn->GetCxn())
            {
                deadline.Forget();
            }
        };
        try
        {
            CallInterruptibly(in_context, named);
        }
        catch (const TTransportException& e)
        {
            forgetGivenUp();
            // Past the deadline a failed wait is the deadline's, whatever the
            // transport made of it: a TLS read or handshake that timed out
            // fails as a TLS error.
            if (!deadline.HasPassed())
            {
                throw;
            }
            m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CallWithinQueryTimeout",
                            "The query time-out of %u s ended the wait for the reply to %s: %s",
                            in_context->m_queryTimeout, in_callName, e.what());
            isExpired = true;
        }
        catch (...)
        {
            forgetGivenUp();
            throw;
        }
    }
    if (isExpired)
    {
        {
            Support::CriticalSectionLock lock(m_reconnectLock);
            m_cxnPool->GiveBack(std::move(m_backendCxn));
        }
        CancelAndCloseAfterTimeout(*in_context);
        TAVROTHROW(Support::ErrorException(
            Support::DIAG_TIMEOUT_EXPIRED, DRUNE_ERROR, Support::tavro_wstring("DruneQueryReplyTimeoutError"),
            std::vector<Support::tavro_wstring>{Support::tavro_wstring(std::to_string(in_context->m_queryTimeout)),
                                                Support::tavro_wstring(in_callName)}));
    }
}

bool DruneTCLIServiceClient::IsCancelRequested(const DruneHS2AutoQueryExecutionContext* in_context) const
{
    // An internal statement of a catalog request answers to the request's
    // cancel.
    return nullptr != in_context && (in_context->m_cancelFlag->load() ||
                                     (nullptr != m_catalogContext && m_catalogContext->m_cancelFlag->load()));
}

void DruneTCLIServiceClient::CallInterruptibly(const DruneHS2AutoQueryExecutionContext* in_context,
                                               const std::function<void()>& in_call)
{
    // A statement not yet answered is never cut off: the server would go on
    // running an operation nobody can cancel. Its cancel is reported once
    // the reply is in.
    const bool isInterruptible =
        nullptr != in_context && (in_context == m_catalogContext || in_context->m_executeResp.__isset.operationHandle);
    // The connection may be opened here (a new one after one was given up),
    // its handshakes under the watch.
    ThriftExtension::TESocketWatch::Scope watch(isInterruptible ? &m_wait : nullptr);
    m_wait.Begin(isInterruptible);
    DruneInterruptibleWait::Outcome outcome;
    try
    {
        if (isInterruptible)
        {
            // A connection opened here has its handshakes under the watch.
            GetBackendCxn();
        }
        // A cancel that came before the call was marked: nothing is sent.
        if (!IsCancelRequested(in_context))
        {
            in_call();
        }
        outcome = m_wait.End();
    }
    catch (...)
    {
        outcome = m_wait.End();
        if (!outcome.isWaitEnded && !IsCancelRequested(in_context))
        {
            throw;
        }
    }
    if (!outcome.isWaitEnded && !outcome.isMarked && !IsCancelRequested(in_context))
    {
        return;
    }
    ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CallInterruptibly",
                     outcome.isWaitEnded ? "A cancel ended the wait for the server's reply."
                                         : "A cancel came while the call ran: the call reports it.");
    if (nullptr == in_context)
    {
        return;
    }
    if (outcome.isWaitEnded)
    {
        // The connection waits apart for the late reply, if any (one opened
        // in the call whose handshake was cut off goes): the operation is
        // cancelled and closed on another.
        {
            Support::CriticalSectionLock lock(m_reconnectLock);
            if (outcome.isOpenedSocketShutDown)
            {
                m_cxnPool->Discard(std::move(m_backendCxn));
            }
            else
            {
                m_cxnPool->GiveBack(std::move(m_backendCxn));
            }
        }
        CancelAndCloseAfterTimeout(*in_context);
    }
    else if (in_context->m_executeResp.__isset.operationHandle)
    {
        // The connection is in step: the operation is cancelled on it, and
        // closed by its owner as after any failure.
        CancelOperation(in_context->m_executeResp.operationHandle);
    }
    throw DSI::OperationCanceledException(DRUNE_ERROR, Support::tavro_wstring("DruneQueryCancelled"));
}

void DruneTCLIServiceClient::InterruptWait()
{
    m_wait.Interrupt();
}

void DruneTCLIServiceClient::BindStatement(const DruneStatement* in_statement, const std::atomic<bool>* in_cancelFlag)
{
    m_boundStatement = in_statement;
    m_boundCancelFlag = in_cancelFlag;
}

DruneTCLIServiceClient::CatalogBound::CatalogBound(DruneTCLIServiceClient& io_client) : m_client(io_client)
{
    if (nullptr != m_client.m_catalogContext || nullptr == m_client.m_boundStatement ||
        nullptr == m_client.m_boundCancelFlag)
    {
        return;
    }
    if (m_client.m_boundCancelFlag->load())
    {
        throw DSI::OperationCanceledException(DRUNE_ERROR, Support::tavro_wstring("DruneQueryCancelled"));
    }
    m_bound.reset(new DruneHS2AutoQueryExecutionContext(&m_client.m_backendCxn, *m_client.m_settings, std::string(),
                                                        *m_client.m_boundCancelFlag, *m_client.m_log,
                                                        m_client.m_boundStatement, false, nullptr, nullptr));
    // The request's own holders close its operations.
    m_bound->m_operationHandle.SetCloseOnDestruction(false);
    m_client.SetQueryTimeout(*m_bound);
    m_client.m_catalogContext = m_bound.get();
}

DruneTCLIServiceClient::CatalogBound::~CatalogBound()
{
    if (m_bound)
    {
        m_client.m_catalogContext = nullptr;
    }
}

void DruneTCLIServiceClient::NoteCatalogOperation(const cli::TOperationHandle& in_handle)
{
    if (nullptr != m_catalogContext)
    {
        m_catalogContext->m_executeResp.__set_operationHandle(in_handle);
    }
}

void DruneTCLIServiceClient::CancelAndCloseAfterTimeout(const DruneHS2AutoQueryExecutionContext& in_context)
{
    const cli::TExecuteStatementResp& reply = in_context.m_executeResp;
    if (!reply.__isset.operationHandle || reply.operationHandle.operationId.guid.empty())
    {
        return;
    }
    try
    {
        // Within the half second a call may take past its bound; a server
        // that does not answer in it closes the operation with the session.
        CallOnOwnCxn(DruneSocketDeadline::Clock::now() + CANCEL_AND_CLOSE_BUDGET, [&](DruneTCLIServiceIf& io_cxn) {
            cli::TCancelOperationReq cancel;
            cancel.operationHandle = reply.operationHandle;
            cli::TCancelOperationResp cancelled;
            io_cxn.CancelOperation(cancelled, cancel);
            cli::TCloseOperationReq close;
            close.operationHandle = reply.operationHandle;
            cli::TCloseOperationResp closed;
            io_cxn.CloseOperation(closed, close);
        });
        ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CancelAndCloseAfterTimeout",
                         "The operation the time-out ended was cancelled and closed.");
    }
    catch (const std::exception& e)
    {
        m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CancelAndCloseAfterTimeout",
                        "The operation the time-out ended could not be cancelled and closed: %s", e.what());
    }
    catch (...)
    {
        m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CancelAndCloseAfterTimeout",
                        "The operation the time-out ended could not be cancelled and closed.");
    }
}

void DruneTCLIServiceClient::CallOnOwnCxn(std::chrono::steady_clock::time_point in_deadline,
                                          const std::function<void(DruneTCLIServiceIf&)>& in_calls)
{
    Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> own;
    {
        // A connection opened now takes the bound from the start.
        apache::thrift::transport::TSocket* noSocket = nullptr;
        DruneSocketDeadline opening(noSocket, *m_settings, in_deadline);
        own = m_cxnPool->GetHS2Cxn();
    }
    try
    {
        DruneSocketDeadline bound(own->GetCxn()->GetTSocketPtrRef(), *m_settings, in_deadline);
        in_calls(*own->GetCxn());
    }
    catch (...)
    {
        // A reply may still come on it: it waits apart.
        m_cxnPool->GiveBack(std::move(own));
        throw;
    }
}

void DruneTCLIServiceClient::Reconnect(TTransportException& in_cause, bool in_forceDiscovery)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Reconnect");
    if (IsSocketTimeout(in_cause))
    {
        // A new connection to a server that takes connections but does not
        // answer would wait as long again, and each retry once more: the
        // socket time-out the application gave bounds the call. The reply
        // may still come: the connection waits for it apart.
        m_log->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Reconnect",
                        "The server did not answer within the socket time-out of %d s; no reconnect: %s",
                        m_settings->m_socketTimeout, in_cause.what());
        {
            Support::CriticalSectionLock lock(m_reconnectLock);
            m_cxnPool->GiveBack(std::move(m_backendCxn));
        }
        ThrowSocketTimeout(*m_settings);
    }
    if (!m_settings->m_autoReconnect)
    {
        ThrowClientError(Support::DIAG_COMM_LINK_FAILURE, "DruneAutoReconnectNotAllowedError", in_cause.what());
    }
    const DruneErrorEmulationSettings& emulation = m_settings->m_errorEmulationSettings;
    if (emulation.m_enableErrorEmulation && emulation.m_suppressReconnect)
    {
        m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Reconnect",
                        "Suppressing reconnect request according to connection configuration.");
        return;
    }
    m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Reconnect",
                    "Attempting to reconnect because TTransportException received from backend                     "
                    "client. Error message from TTransportException: %s",
                    in_cause.what());
    Support::CriticalSectionLock lock(m_reconnectLock);
    try
    {
        Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> replacement =
            m_cxnPool->Reconnect(std::move(m_backendCxn), in_forceDiscovery);
        // Whatever the holder held before is given back by the move.
        m_backendCxn = std::move(replacement);
    }
    catch (const TTransportException& e)
    {
        ThrowClientError(Support::DIAG_COMM_LINK_FAILURE, "DruneReconnectFailed", e.what());
    }
}

} // namespace Drune
} // namespace Tavro
