#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/SaslException.h"
#include "ThriftExtension/TETSSLException.h"
#include "ThriftExtension/TEUtils.h"

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransportException;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOTCLIServiceClient";

[[noreturn]] void ThrowHiveError(const char* in_text)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring("DruneHiveError"),
                                       std::vector<tavro_wstring>{tavro_wstring(in_text)}));
}

} // namespace

DruneTCLIServiceClient::DruneTCLIServiceClient(Support::ILogger& in_log, DruneSettings& in_settings,
                                               Support::IWarningListener& in_connectionListener,
                                               Support::IWarningListener* in_statementListener,
                                               DruneHiveCxnPool& in_pool, DruneSessionManager& in_sessionManager,
                                               std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers)
    : IDruneHiveClient(&in_log, &in_settings, &in_connectionListener, in_statementListener, &in_pool),
      m_sessionManager(in_sessionManager),
      m_serverSidePropertyManagers(in_serverSidePropertyManagers)
{
}

DruneTCLIServiceClient::~DruneTCLIServiceClient() = default;

DruneTCLIServiceIf& DruneTCLIServiceClient::GetBackendCxn()
{
    if (m_backendCxn.IsNull())
    {
        m_backendCxn = m_cxnPool->GetHS2Cxn();
    }
    return *m_backendCxn->GetCxn();
}

DruneQueryExecutionContext* DruneTCLIServiceClient::CreateQueryExecutionContext(
    const std::string& in_query, const std::atomic<bool>& in_cancelFlag, bool in_isExecuteOnly,
    const DruneStatement* in_statement, _DruneResultSetSchema* in_schema, const std::string* in_untranslatedQuery)
{
    return new DruneHS2AutoQueryExecutionContext(in_query, in_statement, in_cancelFlag, in_isExecuteOnly, in_schema,
                                                 in_untranslatedQuery);
}

void DruneTCLIServiceClient::Execute(DruneQueryExecutionContext& in_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Execute");
    if (in_context.m_hasExecuted)
    {
        return;
    }
    DruneHS2AutoQueryExecutionContext& context = dynamic_cast<DruneHS2AutoQueryExecutionContext&>(in_context);
    try
    {
        DruneTCLIServiceIf& cxn = GetBackendCxn();
        cli::TExecuteStatementReq request;
        request.sessionHandle = m_sessionManager.GetSession(cxn);
        request.statement = context.GetStatement();
        request.__set_confOverlay(std::map<std::string, std::string>());
        request.__set_runAsync(false);
        request.__set_queryTimeout(0);
        cxn.ExecuteStatement(context.m_executeResp, request);
        DruneTCLIServiceUtils::ThrowOnNotSuccess(context.m_executeResp.status, "ExecuteStatement", *m_log,
                                                 *m_settings);
        if (context.m_executeResp.__isset.operationHandle)
        {
            DruneTCLIServiceUtils::CloseOperation(context.m_executeResp.operationHandle, cxn, *m_log, *m_settings);
        }
    }
    catch (const Support::ErrorException&)
    {
        throw;
    }
    catch (const apache::thrift::TException& e)
    {
        ThrowHiveError(e.what());
    }
    context.m_hasExecuted = true;
}

std::string DruneTCLIServiceClient::GetInfo(cli::TGetInfoType::type in_type)
{
    DruneTCLIServiceIf& cxn = GetBackendCxn();
    cli::TGetInfoReq request;
    request.sessionHandle = m_sessionManager.GetSession(cxn);
    request.infoType = in_type;
    cli::TGetInfoResp response;
    try
    {
        cxn.GetInfo(response, request);
    }
    catch (const TTransportException& e)
    {
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetInfo", "GetInfo failed: %s", e.what());
        return std::string();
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
    return GetInfo(cli::TGetInfoType::CLI_DBMS_VER);
}

void DruneTCLIServiceClient::TestConnection()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "TestConnection");
    const bool isSasl = ThriftExtension::TE_TRANSPORT_SASL == m_settings->m_transportMode;
    try
    {
        m_sessionManager.GetSession(GetBackendCxn());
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
        ThriftExtension::TEUtils::CheckAndThrowConnectionError(e, *m_settings, m_settings->m_transportMode);
        ThrowHiveError(e.what());
    }
    catch (const apache::thrift::TException& e)
    {
        ThrowHiveError(e.what());
    }
    catch (...)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           tavro_wstring("DruneTestConnectionUnknownError")));
    }
}

} // namespace Drune
} // namespace Tavro
