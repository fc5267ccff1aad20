#include "driver/HiveClient/DruneTCLIServiceTestClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"

#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/TSasl.h"

#include <thrift/transport/TTransportException.h>

#include <cctype>
#include <map>
#include <vector>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

namespace {

const char LOG_CLASS[] = "FOTCLIServiceTestClient";
const char EMULATED_TRANSPORT_ERROR[] = "Error Emulation: Thrift Transport Exception.";
const char EMULATED_STATUS_MESSAGE[] = "SQLState emulation error.";

// The fetch counts of every connection of the process, keyed by the guid of
// the operation; touched only under CountsLock, which is never held while
// the inner client is called or an emulated error is raised.
std::map<std::string, uint64_t>& Counts()
{
    static std::map<std::string, uint64_t> counts;
    return counts;
}

Support::CriticalSection& CountsLock()
{
    static Support::CriticalSection lock;
    return lock;
}

const std::string& OperationId(const cli::TOperationHandle& in_handle)
{
    return in_handle.operationId.guid;
}

// ASCII case ignored; the prefix ends in its blank, so "DELETEX" is no
// DELETE.
bool BeginsWith(const std::string& in_statement, const char* in_prefix)
{
    size_t at = 0;
    for (; '\0' != in_prefix[at]; ++at)
    {
        if ((at >= in_statement.size()) ||
            (std::toupper(static_cast<unsigned char>(in_statement[at])) != static_cast<unsigned char>(in_prefix[at])))
        {
            return false;
        }
    }
    return true;
}

[[noreturn]] void ThrowEmulated(const char* in_key, std::vector<Support::tavro_wstring> in_parameters = {})
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring(in_key),
                                       in_parameters));
}

[[noreturn]] void ThrowEmulatedTransportError()
{
    throw apache::thrift::transport::TTransportException(apache::thrift::transport::TTransportException::UNKNOWN,
                                                         EMULATED_TRANSPORT_ERROR);
}

[[noreturn]] void ThrowEmulatedFetchError(int32_t in_kind)
{
    switch (in_kind)
    {
    case 0:
        ThrowEmulated("DruneEmulatedFetchErrorException");
    case 2:
        throw sasl::SaslExceedRecBufSizeException();
    case 3:
        // No exception class at all: what reaches the callers' catch-all
        // handlers.
        throw 1;
    default:
        ThrowEmulatedTransportError();
    }
}

Support::tavro_wstring Decimal(int64_t in_value)
{
    return Support::tavro_wstring(std::to_string(in_value));
}

void EmulateStatus(cli::TStatus& io_status, const std::string& in_sqlState)
{
    io_status.statusCode = cli::TStatusCode::ERROR_STATUS;
    io_status.__set_sqlState(in_sqlState);
    io_status.__set_errorMessage(EMULATED_STATUS_MESSAGE);
}

void EmulateFailedOperation(cli::TGetOperationStatusResp& io_response, const std::string& in_sqlState)
{
    io_response.__set_operationState(cli::TOperationState::ERROR_STATE);
    io_response.__set_sqlState(in_sqlState);
    io_response.__set_errorMessage(EMULATED_STATUS_MESSAGE);
}

bool Succeeded(const cli::TStatus& in_status)
{
    return (cli::TStatusCode::SUCCESS_STATUS == in_status.statusCode) ||
           (cli::TStatusCode::SUCCESS_WITH_INFO_STATUS == in_status.statusCode);
}

} // namespace

DruneTCLIServiceTestClient::DruneTCLIServiceTestClient(cli::TCLIServiceIf* in_inner, Support::ILogger* in_log,
                                                       DruneErrorEmulationSettings& in_settings, TSocket*& in_socket)
    : DruneTCLIServiceIf(in_socket, *in_log), m_inner(in_inner), m_settings(in_settings)
{
}

DruneTCLIServiceTestClient::~DruneTCLIServiceTestClient()
{
    Support::CriticalSectionLock lock(CountsLock());
    for (const std::string& operation : m_countedOperations)
    {
        Counts().erase(operation);
    }
}

bool DruneTCLIServiceTestClient::IsOutOfStep() const
{
    const DruneTCLIServiceIf* const inner = dynamic_cast<const DruneTCLIServiceIf*>(m_inner.Get());
    return nullptr != inner && inner->IsOutOfStep();
}

bool DruneTCLIServiceTestClient::IsLateReplyDue() const
{
    const DruneTCLIServiceIf* const inner = dynamic_cast<const DruneTCLIServiceIf*>(m_inner.Get());
    return nullptr != inner && inner->IsLateReplyDue();
}

bool DruneTCLIServiceTestClient::DrainLateReply(std::chrono::milliseconds in_bound)
{
    DruneTCLIServiceIf* const inner = dynamic_cast<DruneTCLIServiceIf*>(m_inner.Get());
    return nullptr == inner || inner->DrainLateReply(in_bound);
}

size_t DruneTCLIServiceTestClient::CountedOperations()
{
    Support::CriticalSectionLock lock(CountsLock());
    return Counts().size();
}

bool DruneTCLIServiceTestClient::IsEmulatedApi(const char* in_apiName) const
{
    return m_settings.m_apiCallForSqlStateEmulation == in_apiName;
}

void DruneTCLIServiceTestClient::StartCounting(const std::string& in_operation)
{
    Support::CriticalSectionLock lock(CountsLock());
    Counts()[in_operation] = 0;
    m_countedOperations.insert(in_operation);
}

void DruneTCLIServiceTestClient::StopCounting(const std::string& in_operation)
{
    Support::CriticalSectionLock lock(CountsLock());
    Counts().erase(in_operation);
    m_countedOperations.erase(in_operation);
}

bool DruneTCLIServiceTestClient::TakeFetchError(const std::string& in_operation,
                                                DruneFetchErrorEmulationInfo& out_error)
{
    // Without a listed fault none can be due: the shared lock is not taken.
    if (m_settings.m_fetchErrEmulationInfo.empty())
    {
        return false;
    }
    Support::CriticalSectionLock lock(CountsLock());
    const auto counted = Counts().find(in_operation);
    if (Counts().end() == counted)
    {
        return false;
    }
    const auto due = m_settings.m_fetchErrEmulationInfo.find(counted->second++);
    if (m_settings.m_fetchErrEmulationInfo.end() == due)
    {
        return false;
    }
    out_error = due->second;
    return true;
}

bool DruneTCLIServiceTestClient::TakeMarkedOperation(const std::string& in_operation)
{
    Support::OptionalCriticalSectionLock lock(m_settings.m_emulationCriticalSection);
    return 0 != m_markedOperations.erase(in_operation);
}

void DruneTCLIServiceTestClient::EmulateFirstInsertFailure(const std::string& in_statement,
                                                           cli::TExecuteStatementResp& io_response)
{
    const bool isInsert = BeginsWith(in_statement, "INSERT ");
    if (m_settings.m_insertStmtTTransportExceptionAtExecuteStatement)
    {
        // The server ran the INSERT; the client is told the link broke.
        if (isInsert && m_settings.m_insertStmtTTransportExceptionAtExecuteStatement.TakeIfSet())
        {
            m_settings.m_useBlockingExecuteStatementFor1stInsert = false;
            io_response.__isset.operationHandle = false;
            ThrowEmulatedTransportError();
        }
        return;
    }
    if (isInsert && m_settings.m_insertStmtTTransportExceptionAtGetOperationStatus.TakeIfSet())
    {
        m_settings.m_useBlockingExecuteStatementFor1stInsert = false;
        Support::OptionalCriticalSectionLock lock(m_settings.m_emulationCriticalSection);
        m_markedOperations.insert(OperationId(io_response.operationHandle));
    }
}

void DruneTCLIServiceTestClient::OpenSession(cli::TOpenSessionResp& out_response, const cli::TOpenSessionReq& in_request)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, "OpenSession");
    if (m_settings.m_testOpenSessionReqMaxClientProtocolVer)
    {
        if (!in_request.__isset.client_protocol_i64)
        {
            ThrowEmulated("DruneClientProtocolI64FieldNotSetError");
        }
        if (cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6 != in_request.client_protocol_i64)
        {
            ThrowEmulated("DruneUnexpectedClientProtocolI64Error",
                          {Decimal(in_request.client_protocol_i64),
                           Decimal(cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6)});
        }
    }
    m_inner->OpenSession(out_response, in_request);
    if (IsEmulatedApi("OpenSession"))
    {
        EmulateStatus(out_response.status, m_settings.m_emulatedSqlState);
    }
}

void DruneTCLIServiceTestClient::ExecuteStatement(cli::TExecuteStatementResp& out_response,
                                                  const cli::TExecuteStatementReq& in_request)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, "ExecuteStatement");
    cli::TExecuteStatementReq request = in_request;
    if (m_settings.m_convertDeleteStmtToSelect1 && BeginsWith(request.statement, "DELETE "))
    {
        request.statement = "SELECT 1";
    }
    if (m_settings.m_useBlockingExecuteStatementFor1stInsert && BeginsWith(request.statement, "INSERT "))
    {
        request.__set_runAsync(false);
    }
    m_inner->ExecuteStatement(out_response, request);
    if (Succeeded(out_response.status))
    {
        if (m_settings.m_insertStmtTTransportExceptionAtExecuteStatement ||
            m_settings.m_insertStmtTTransportExceptionAtGetOperationStatus)
        {
            EmulateFirstInsertFailure(request.statement, out_response);
        }
        else if (BeginsWith(request.statement, "SELECT "))
        {
            StartCounting(OperationId(out_response.operationHandle));
        }
    }
    const std::string& sqlState = m_settings.m_emulatedSqlState;
    if (IsEmulatedApi("ExecuteStatement"))
    {
        EmulateStatus(out_response.status, sqlState);
    }
    if (out_response.__isset.directResults && out_response.directResults.__isset.operationStatus)
    {
        cli::TSparkDirectResults& direct = out_response.directResults;
        if (IsEmulatedApi("GetOperationStatus"))
        {
            EmulateStatus(direct.operationStatus.status, sqlState);
        }
        else if (IsEmulatedApi("TGetOperationStatusResp"))
        {
            EmulateFailedOperation(direct.operationStatus, sqlState);
        }
        if (direct.__isset.resultSet && IsEmulatedApi("FetchResults"))
        {
            EmulateStatus(direct.resultSet.status, sqlState);
        }
    }
}

void DruneTCLIServiceTestClient::GetOperationStatus(cli::TGetOperationStatusResp& out_response,
                                                    const cli::TGetOperationStatusReq& in_request)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, "GetOperationStatus");
    if (m_settings.m_enableTestGetOperationStatusOnAsyncPkFk)
    {
        ThrowEmulated("DruneGetOperationStatusCalledOnGetPkFkRunAsync");
    }
    if (TakeMarkedOperation(OperationId(in_request.operationHandle)))
    {
        ThrowEmulatedTransportError();
    }
    m_inner->GetOperationStatus(out_response, in_request);
    if (IsEmulatedApi("GetOperationStatus"))
    {
        EmulateStatus(out_response.status, m_settings.m_emulatedSqlState);
    }
    else if (IsEmulatedApi("TGetOperationStatusResp"))
    {
        EmulateFailedOperation(out_response, m_settings.m_emulatedSqlState);
    }
}

void DruneTCLIServiceTestClient::FetchResults(cli::TFetchResultsResp& out_response,
                                              const cli::TFetchResultsReq& in_request)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, "FetchResults");
    if (m_settings.m_isExpectedMaxBytesPerFetchRequestSet)
    {
        if (!in_request.__isset.maxBytes)
        {
            ThrowEmulated("DruneMaxBytesFieldNotSetError");
        }
        if (static_cast<uint64_t>(in_request.maxBytes) != m_settings.m_expectedMaxBytesPerFetchRequest)
        {
            ThrowEmulated("DruneUnexpectedMaxBytesError",
                          {Decimal(in_request.maxBytes),
                           Support::tavro_wstring(std::to_string(m_settings.m_expectedMaxBytesPerFetchRequest))});
        }
    }
    DruneFetchErrorEmulationInfo error;
    const bool errorDue = TakeFetchError(OperationId(in_request.operationHandle), error);
    if (errorDue && error.m_flag)
    {
        ThrowEmulatedFetchError(error.m_kind);
    }
    m_inner->FetchResults(out_response, in_request);
    if (errorDue)
    {
        ThrowEmulatedFetchError(error.m_kind);
    }
    if (IsEmulatedApi("FetchResults"))
    {
        EmulateStatus(out_response.status, m_settings.m_emulatedSqlState);
    }
}

// Whatever the switches: the driver must ask for both.
#define DRUNE_PK_FK_CALL(name)                                                                                    \
    void DruneTCLIServiceTestClient::name(cli::T##name##Resp& out_response, const cli::T##name##Req& in_request) \
    {                                                                                                             \
        ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, #name);                                       \
        if (!in_request.__isset.runAsync)                                                                         \
        {                                                                                                         \
            ThrowEmulated("DruneGetPkFkAsyncNotSetError");                                                        \
        }                                                                                                         \
        if (!in_request.__isset.getDirectResults)                                                                 \
        {                                                                                                         \
            ThrowEmulated("DruneGetPkFkGetDirectResultsNotSetError");                                             \
        }                                                                                                         \
        m_inner->name(out_response, in_request);                                                                  \
    }
DRUNE_PK_FK_CALL(GetPrimaryKeys)
DRUNE_PK_FK_CALL(GetCrossReference)
#undef DRUNE_PK_FK_CALL

// The end of an operation ends its count.
#define DRUNE_CLOSING_CALL(name)                                                                                  \
    void DruneTCLIServiceTestClient::name(cli::T##name##Resp& out_response, const cli::T##name##Req& in_request) \
    {                                                                                                             \
        ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, #name);                                       \
        StopCounting(OperationId(in_request.operationHandle));                                                    \
        m_inner->name(out_response, in_request);                                                                  \
    }
DRUNE_CLOSING_CALL(CancelOperation)
DRUNE_CLOSING_CALL(CloseOperation)
#undef DRUNE_CLOSING_CALL

#define DRUNE_FORWARDED_CALL(name)                                                                                \
    void DruneTCLIServiceTestClient::name(cli::T##name##Resp& out_response, const cli::T##name##Req& in_request) \
    {                                                                                                             \
        ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, #name);                                       \
        m_inner->name(out_response, in_request);                                                                  \
    }
DRUNE_FORWARDED_CALL(CloseSession)
DRUNE_FORWARDED_CALL(GetInfo)
DRUNE_FORWARDED_CALL(Compile)
DRUNE_FORWARDED_CALL(GetTypeInfo)
DRUNE_FORWARDED_CALL(GetCatalogs)
DRUNE_FORWARDED_CALL(GetSchemas)
DRUNE_FORWARDED_CALL(GetTables)
DRUNE_FORWARDED_CALL(GetTableTypes)
DRUNE_FORWARDED_CALL(GetColumns)
DRUNE_FORWARDED_CALL(GetFunctions)
DRUNE_FORWARDED_CALL(GetResultSetMetadata)
DRUNE_FORWARDED_CALL(GetDelegationToken)
DRUNE_FORWARDED_CALL(CancelDelegationToken)
DRUNE_FORWARDED_CALL(RenewDelegationToken)
DRUNE_FORWARDED_CALL(GetQueryId)
DRUNE_FORWARDED_CALL(SetClientInfo)
#undef DRUNE_FORWARDED_CALL

} // namespace Drune
} // namespace Tavro
