#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS1AutoQueryExecutionContext.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <thrift-generated/ThriftHive.h>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOThriftHiveClient";

[[noreturn]] void ThrowClientError(const std::string& in_text)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring("DruneThriftHiveClientError"),
                                       std::vector<tavro_wstring>{tavro_wstring(in_text)}));
}

} // namespace

DruneThriftHiveClient::DruneThriftHiveClient(Support::ILogger& in_log, DruneSettings& in_settings,
                                             Support::IWarningListener& in_connectionListener,
                                             Support::IWarningListener* in_statementListener,
                                             DruneHiveCxnPool& in_pool)
    : IDruneHiveClient(&in_log, &in_settings, &in_connectionListener, in_statementListener, &in_pool)
{
}

DruneThriftHiveClient::~DruneThriftHiveClient() = default;

Apache::Hadoop::Hive::ThriftHiveIf& DruneThriftHiveClient::GetBackendCxn()
{
    if (m_backendCxn.IsNull())
    {
        m_backendCxn = m_cxnPool->GetHS1Cxn();
    }
    return *m_backendCxn->GetCxn();
}

DruneQueryExecutionContext* DruneThriftHiveClient::CreateQueryExecutionContext(
    const std::string& in_query, const std::atomic<bool>& in_cancelFlag, bool in_isExecuteOnly,
    const DruneStatement* in_statement, _DruneResultSetSchema* in_schema, const std::string* in_untranslatedQuery)
{
    return new DruneHS1AutoQueryExecutionContext(in_query, in_statement, in_cancelFlag, in_isExecuteOnly, in_schema,
                                                 in_untranslatedQuery);
}

void DruneThriftHiveClient::Execute(DruneQueryExecutionContext& in_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Execute");
    if (in_context.m_hasExecuted)
    {
        return;
    }
    try
    {
        Apache::Hadoop::Hive::ThriftHiveIf& cxn = GetBackendCxn();
        cxn.execute(in_context.GetStatement());
        if (!m_settings->m_disableHS1QueryCleanup)
        {
            cxn.clean();
        }
    }
    catch (const Apache::Hadoop::Hive::HiveServerException& e)
    {
        ThrowClientError(e.message);
    }
    catch (const apache::thrift::TException& e)
    {
        ThrowClientError(e.what());
    }
    in_context.m_hasExecuted = true;
}

std::string DruneThriftHiveClient::GetServerName()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetServerName");
    return std::string();
}

std::string DruneThriftHiveClient::GetServerVersion()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetServerVersion");
    return std::string();
}

void DruneThriftHiveClient::TestConnection()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "TestConnection");
    try
    {
        GetBackendCxn();
    }
    catch (const Support::ErrorException&)
    {
        throw;
    }
    catch (const Apache::Hadoop::Hive::HiveServerException& e)
    {
        ThrowClientError(e.message);
    }
    catch (const apache::thrift::TException& e)
    {
        ThrowClientError(e.what());
    }
    catch (...)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           tavro_wstring("DruneTestConnectionUnknownError")));
    }
}

void DruneThriftHiveClient::AsyncCancelQuery(DruneQueryExecutionContext&)
{
    TAVROTHROW_INVALID_OPR(tavro_wstring("AsyncCancelQuery"));
}

bool DruneThriftHiveClient::FetchNext(DruneRowSetBuffer&, DruneQueryExecutionContext&)
{
    TAVROTHROW_INVALID_OPR(tavro_wstring("FetchNext"));
}

void DruneThriftHiveClient::ThrowOnFetchFailure(DruneRowSetBuffer&)
{
    TAVROTHROW_INVALID_OPR(tavro_wstring("ThrowOnFetchFailure"));
}

std::string DruneThriftHiveClient::GetServerSideProperty(const std::string&)
{
    TAVROTHROW_INVALID_OPR(tavro_wstring("GetServerSideProperty"));
}

void DruneThriftHiveClient::ParseCurrentRow(DruneQueryExecutionContext&)
{
    TAVROTHROW_INVALID_OPR(tavro_wstring("ParseCurrentRow"));
}

void DruneThriftHiveClient::Connect()
{
    GetBackendCxn();
}

void DruneThriftHiveClient::Reconnect(apache::thrift::transport::TTransportException&, bool)
{
    TAVROTHROW_INVALID_OPR(tavro_wstring("Reconnect"));
}

} // namespace Drune
} // namespace Tavro
