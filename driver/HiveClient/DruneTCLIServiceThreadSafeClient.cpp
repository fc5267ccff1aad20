#include "driver/HiveClient/DruneTCLIServiceThreadSafeClient.h"

#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneTCLIServiceHTTPClient.h"
#include "driver/HiveClient/TETCLIServiceUtils.h"
#include "driver/Utils/DruneUtils.h"

#include "Support/CriticalSectionLock.h"
#include "Support/SecretRedaction.h"
#include "ThriftExtension/TEBoundedBinaryProtocol.h"
#include "ThriftExtension/TETHttpClient.h"
#include "ThriftExtension/TETSocket.h"

#include <thrift-generated/RecycledList.h>

#include <thrift/TApplicationException.h>
#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

namespace {

const char LOG_CLASS[] = "FOTCLIServiceThreadSafeClient";

std::string Hex(const std::string& in_bytes)
{
    std::string hex;
    DruneUtils::EncodeToHex(in_bytes, hex);
    return hex;
}

// The server's protocol numbering starts at 1 where the enumeration starts at
// 0; the value is taken as unsigned so that any number the server sends
// prints.
std::string ProtocolName(cli::TProtocolVersion::type in_version)
{
    const uint32_t number = static_cast<uint32_t>(in_version) + 1u;
    return "HIVE_CLI_SERVICE_PROTOCOL_V" + std::to_string(number);
}

const char* BooleanText(bool in_value)
{
    return in_value ? "true" : "false";
}

// The request lines, written before the lock is taken; only the calls below
// have any. No line carries a secret, a user name or the session
// configuration: the value of a SET statement with a secret-named key (a
// server-side property sent as a query) is blurred.
template <typename Request>
std::string RequestText(const Request&)
{
    return std::string();
}

std::string RequestText(const cli::TOpenSessionReq& in_request)
{
    return "TOpenSessionReq\n    client_protocol = " + ProtocolName(in_request.client_protocol);
}

std::string SessionLine(const cli::TSessionHandle& in_session)
{
    return "\n    sessionHandle.sessionId.guid = " + Hex(in_session.sessionId.guid);
}

std::string OperationLine(const cli::TOperationHandle& in_operation)
{
    return "\n    operationHandle.operationId.guid = " + Hex(in_operation.operationId.guid);
}

std::string RequestText(const cli::TCloseSessionReq& in_request)
{
    return "TCloseSessionReq" + SessionLine(in_request.sessionHandle);
}

std::string RequestText(const cli::TExecuteStatementReq& in_request)
{
    return "TExecuteStatementReq" + SessionLine(in_request.sessionHandle) +
           "\n    statement = " + Support::RedactStatementForLog(in_request.statement) +
           "\n    runAsync = " + BooleanText(in_request.runAsync);
}

std::string RequestText(const cli::TGetSchemasReq& in_request)
{
    return "TGetSchemasReq" + SessionLine(in_request.sessionHandle) + "\n    catalogName = " + in_request.catalogName +
           "\n    schemaName = " + in_request.schemaName;
}

std::string RequestText(const cli::TGetTablesReq& in_request)
{
    return "TGetTablesReq" + SessionLine(in_request.sessionHandle) + "\n    catalogName = " + in_request.catalogName +
           "\n    schemaName = " + in_request.schemaName + "\n    tableName = " + in_request.tableName;
}

std::string RequestText(const cli::TGetColumnsReq& in_request)
{
    return "TGetColumnsReq" + SessionLine(in_request.sessionHandle) + "\n    catalogName = " + in_request.catalogName +
           "\n    schemaName = " + in_request.schemaName + "\n    tableName = " + in_request.tableName +
           "\n    columnName = " + in_request.columnName;
}

std::string RequestText(const cli::TGetOperationStatusReq& in_request)
{
    return "TGetOperationStatusReq" + OperationLine(in_request.operationHandle);
}

std::string RequestText(const cli::TCancelOperationReq& in_request)
{
    return "TCancelOperationReq" + OperationLine(in_request.operationHandle);
}

std::string RequestText(const cli::TCloseOperationReq& in_request)
{
    return "TCloseOperationReq" + OperationLine(in_request.operationHandle);
}

// The response lines, written after the unlock; only OpenSession has any.
template <typename Response>
std::string ResponseText(const Response&)
{
    return std::string();
}

std::string ResponseText(const cli::TOpenSessionResp& in_response)
{
    return "TOpenSessionResp\n    serverProtocolVersion = " + ProtocolName(in_response.serverProtocolVersion) +
           SessionLine(in_response.sessionHandle);
}

// An exception the server sent as its reply, read whole: the stream stays in
// step. The kinds the reply checks raise (another call's reply, an unknown
// message type) leave the awaited reply still to come.
bool IsReplyReadWhole(const apache::thrift::TApplicationException& in_exception)
{
    using apache::thrift::TApplicationException;
    const TApplicationException::TApplicationExceptionType type = in_exception.getType();
    return TApplicationException::WRONG_METHOD_NAME != type && TApplicationException::BAD_SEQUENCE_ID != type &&
           TApplicationException::INVALID_MESSAGE_TYPE != type;
}

void DebugText(Support::ILogger& in_log, const char* in_function, const std::string& in_text)
{
    if (!in_text.empty())
    {
        ClientLog::Debug(in_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, in_function, in_text);
    }
}

// Writes the profile-leave line when the call ends, by return or exception.
class ProfileScope
{
public:
    ProfileScope(Support::ILogger& in_log, const char* in_function) : m_log(in_log), m_function(in_function)
    {
        m_log.LogTrace(DRUNE_LOG_NAMESPACE, LOG_CLASS, m_function, "+++++ profile enter +++++");
    }

    ~ProfileScope() { m_log.LogTrace(DRUNE_LOG_NAMESPACE, LOG_CLASS, m_function, "+++++ profile leave +++++"); }

    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    Support::ILogger& m_log;
    const char* m_function;
};

} // namespace

DruneTCLIServiceThreadSafeClient::DruneTCLIServiceThreadSafeClient(cli::TCLIServiceIf* in_client,
                                                                   DruneSettings& in_settings, Support::ILogger* in_log,
                                                                   TSocket* in_socket)
    : DruneTCLIServiceIf(*in_log), m_client(in_client), m_settings(in_settings)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, LOG_CLASS);
    m_socket = in_socket;
    m_generated = dynamic_cast<DruneStreamClient*>(in_client);
    m_openable = dynamic_cast<DruneTCLIServiceIf*>(in_client);
    if (nullptr != m_generated)
    {
        m_streamProtocol =
            dynamic_cast<apache::thrift::protocol::TEBoundedBinaryProtocol*>(m_generated->getOutputProtocol().get());
        m_streamSocket = dynamic_cast<apache::thrift::transport::TETSocket*>(in_socket);
    }
}

DruneTCLIServiceThreadSafeClient::DruneTCLIServiceThreadSafeClient(DruneTCLIServiceIf* in_client,
                                                                   DruneSettings& in_settings, Support::ILogger* in_log)
    : DruneTCLIServiceIf(in_client->GetTSocketPtrRef(), *in_log),
      m_client(in_client),
      m_openable(in_client),
      m_settings(in_settings)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, LOG_CLASS);
}

void DruneTCLIServiceThreadSafeClient::Open()
{
    Support::CriticalSectionLock lock(m_mutex);
    if (nullptr != m_openable)
    {
        m_openable->Open();
    }
}

DruneTCLIServiceThreadSafeClient::~DruneTCLIServiceThreadSafeClient()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, "~FOTCLIServiceThreadSafeClient");
    delete m_client;
}

void DruneTCLIServiceThreadSafeClient::BeforeCall(const cli::TOpenSessionReq&)
{
    // A new session starts without the cookies of an old one. An HTTP
    // connection keeps its cookies in its own record: the other connections
    // of the ODBC connection, on other threads, keep theirs.
    DruneTCLIServiceHTTPClient* const http = dynamic_cast<DruneTCLIServiceHTTPClient*>(m_client);
    if (nullptr == http)
    {
        apache::thrift::transport::TETHttpClient::ReinitializeCookiesCache(m_settings);
    }
    else
    {
        apache::thrift::transport::TETHttpClient::ReinitializeCookiesCache(http->GetAnswerRecord(),
                                                                           m_settings.m_httpAuthCookies);
    }
    if (ClientLog::IsDebug(*m_log))
    {
        ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, "OpenSession",
                         "Reinitialized cookies cache in connection settings.");
    }
}

void DruneTCLIServiceThreadSafeClient::BeginCallLocked()
{
    while (m_lateRepliesDue.load() > 0)
    {
        // Taken while a late reply is due (the session's close): the
        // reply is read first, within the caller's bounds.
        DrainLocked();
    }
    if (m_isOutOfStep.load())
    {
        // Its stream may still bring the reply of the call cut short:
        // nothing is sent, and the call fails as that one did, so that
        // a retry on it reads as the same time-out or loss.
        throw apache::thrift::transport::TTransportException(m_outOfStepType, m_outOfStepCause);
    }
    if (m_settings.m_isLoginDeadlineSet && nullptr != m_socket)
    {
        // Each call of a connect gets what is left of its bound, so the
        // calls together stay within it.
        DruneHiveCxnFactory::ApplySocketTimeout(*m_socket, m_settings);
    }
}

template <typename Exchange>
void DruneTCLIServiceThreadSafeClient::ExchangeLocked(const char* in_name, int in_repliesDue,
                                                      const Exchange& in_exchange)
{
    try
    {
        in_exchange();
    }
    catch (const apache::thrift::TApplicationException& e)
    {
        if (!IsReplyReadWhole(e))
        {
            PutOutOfStep(apache::thrift::transport::TTransportException::UNKNOWN, e.what());
            throw;
        }
        // The server's answer: it goes on named with the call it answered.
        // The replies to calls sent after it still come, and are read first.
        m_lateRepliesDue = in_repliesDue - 1;
        throw ClientErrors::ServerExceptionReply(e, in_name);
    }
    catch (const apache::thrift::transport::TTransportException& e)
    {
        if (IsCutAtReplyStart(e))
        {
            // Nothing of the reply was read: it can still be read whole,
            // and the connection serve again.
            ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, in_name,
                             "The call ended before its reply began; the reply is read when it comes.");
            m_lateRepliesDue = in_repliesDue;
            throw;
        }
        PutOutOfStep(e.getType(), e.what());
        throw;
    }
    catch (const std::exception& e)
    {
        PutOutOfStep(apache::thrift::transport::TTransportException::UNKNOWN, e.what());
        throw;
    }
    catch (...)
    {
        PutOutOfStep(apache::thrift::transport::TTransportException::UNKNOWN, "the call failed");
        throw;
    }
}

template <bool LOGS_HANDLE, typename Response, typename Request>
void DruneTCLIServiceThreadSafeClient::Call(const char* in_name,
                                            void (cli::TCLIServiceIf::*in_call)(Response&, const Request&),
                                            Response& out_response, const Request& in_request)
{
    if (ClientLog::IsDebug(*m_log))
    {
        DebugText(*m_log, in_name, RequestText(in_request));
    }
    {
        Support::CriticalSectionLock lock(m_mutex);
        BeginCallLocked();
        BeforeCall(in_request);
        ProfileScope profile(*m_log, in_name);
        ExchangeLocked(in_name, 1, [&] { (m_client->*in_call)(out_response, in_request); });
        if constexpr (LOGS_HANDLE)
        {
            ThriftExtension::LogTOperationHandle(out_response.operationHandle, *m_log);
        }
    }
    if constexpr (std::is_same_v<Response, cli::TOpenSessionResp>)
    {
        if (ClientLog::IsDebug(*m_log))
        {
            DebugText(*m_log, in_name, ResponseText(out_response));
        }
    }
}

bool DruneTCLIServiceThreadSafeClient::GetResultSetMetadataAndFirstPage(
    cli::TGetResultSetMetadataResp& out_metadata, const cli::TGetResultSetMetadataReq& in_metadataRequest,
    cli::TFetchResultsResp& out_page, const cli::TFetchResultsReq& in_pageRequest, std::exception_ptr& out_pageFailure)
{
    if (nullptr == m_streamProtocol || nullptr == m_streamSocket)
    {
        return false;
    }
    if (ClientLog::IsDebug(*m_log))
    {
        DebugText(*m_log, "GetResultSetMetadata", RequestText(in_metadataRequest));
        DebugText(*m_log, "FetchResults", RequestText(in_pageRequest));
    }
    Support::CriticalSectionLock lock(m_mutex);
    BeginCallLocked();
    ProfileScope profile(*m_log, "GetResultSetMetadata");
    // The server answers a connection's calls in turn: the page is asked for
    // before the columns' reply is read, and comes without a wait of its own.
    ExchangeLocked("GetResultSetMetadata", 2, [&] {
        m_generated->send_GetResultSetMetadata(in_metadataRequest);
        m_streamProtocol->QueueNextCall();
        m_generated->send_FetchResults(in_pageRequest);
        // The columns are read as when asked alone; the page as its caller
        // reads pages.
        const Thrift::PackedCells::Scope unpacked(false);
        m_generated->recv_GetResultSetMetadata(out_metadata);
    });
    NoteNextReplyStartLocked();
    try
    {
        ExchangeLocked("FetchResults", 1, [&] { m_generated->recv_FetchResults(out_page); });
    }
    catch (const apache::thrift::transport::TTransportException&)
    {
        throw;
    }
    catch (...)
    {
        out_pageFailure = std::current_exception();
    }
    return true;
}

void DruneTCLIServiceThreadSafeClient::NoteNextReplyStartLocked()
{
    if (nullptr != m_streamProtocol && nullptr != m_streamSocket && m_streamProtocol->IsNextReplyUnread())
    {
        // Not one byte of the next reply was taken with the one read: a
        // cancel or a time-out may end its wait as at any reply's start.
        m_streamSocket->NoteNextReplyStart();
    }
}

bool DruneTCLIServiceThreadSafeClient::IsCutAtReplyStart(
    const apache::thrift::transport::TTransportException& in_cause) const
{
    using apache::thrift::transport::TTransportException;
    if (nullptr == m_generated || (TTransportException::INTERRUPTED != in_cause.getType() &&
                                   TTransportException::TIMED_OUT != in_cause.getType()))
    {
        return false;
    }
    const auto* const socket = dynamic_cast<const apache::thrift::transport::TETSocket*>(m_socket);
    const auto* const protocol =
        dynamic_cast<const apache::thrift::protocol::TEBoundedBinaryProtocol*>(m_generated->getInputProtocol().get());
    return nullptr != socket && nullptr != protocol && socket->IsAtReplyStart() && protocol->IsReplyAwaited();
}

void DruneTCLIServiceThreadSafeClient::DrainLocked()
{
    const std::shared_ptr<apache::thrift::protocol::TProtocol> protocol = m_generated->getInputProtocol();
    try
    {
        std::string name;
        apache::thrift::protocol::TMessageType type = apache::thrift::protocol::T_REPLY;
        int32_t sequenceId = 0;
        // The protocol checks that it is the reply to the call cut short.
        protocol->readMessageBegin(name, type, sequenceId);
        protocol->skip(apache::thrift::protocol::T_STRUCT);
        protocol->readMessageEnd();
        protocol->getTransport()->readEnd();
        --m_lateRepliesDue;
        NoteNextReplyStartLocked();
        ClientLog::Debug(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, "DrainLateReply",
                         "The late reply to " + name + " was read and dropped.");
    }
    catch (const apache::thrift::transport::TTransportException& e)
    {
        if (!IsCutAtReplyStart(e))
        {
            m_lateRepliesDue = 0;
            PutOutOfStep(e.getType(), e.what());
        }
        throw;
    }
    catch (const std::exception& e)
    {
        m_lateRepliesDue = 0;
        PutOutOfStep(apache::thrift::transport::TTransportException::UNKNOWN, e.what());
        throw;
    }
}

bool DruneTCLIServiceThreadSafeClient::DrainLateReply(std::chrono::milliseconds in_bound)
{
    Support::CriticalSectionLock lock(m_mutex);
    if (m_lateRepliesDue.load() > 0 && nullptr != m_socket)
    {
        m_socket->setRecvTimeout(static_cast<int>(std::max<int64_t>(1, in_bound.count())));
        try
        {
            while (m_lateRepliesDue.load() > 0)
            {
                DrainLocked();
            }
        }
        catch (const std::exception& e)
        {
            m_log->LogWarning(DRUNE_LOG_NAMESPACE, LOG_CLASS, "DrainLateReply", "The late reply was not read: %s",
                              e.what());
        }
        if (!m_isOutOfStep.load())
        {
            DruneHiveCxnFactory::ApplySocketTimeout(*m_socket, m_settings);
        }
    }
    return !m_isOutOfStep.load() && 0 == m_lateRepliesDue.load();
}

void DruneTCLIServiceThreadSafeClient::PutOutOfStep(
    apache::thrift::transport::TTransportException::TTransportExceptionType in_type, const char* in_cause)
{
    if (m_isOutOfStep.load())
    {
        return;
    }
    m_outOfStepType = in_type;
    m_outOfStepCause = in_cause;
    m_isOutOfStep = true;
}

#define DRUNE_TCLI_CALL(name, logsHandle)                                                                              \
    void DruneTCLIServiceThreadSafeClient::name(cli::T##name##Resp& out_response, const cli::T##name##Req& in_request) \
    {                                                                                                                  \
        Call<logsHandle>(#name, &cli::TCLIServiceIf::name, out_response, in_request);                                  \
    }
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

} // namespace Drune
} // namespace Tavro
