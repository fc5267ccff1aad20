#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS1AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneResultSetCurrentRowContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <thrift-generated/ThriftHive.h>

#include <cstring>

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
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "AsyncCancelQuery");
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring("AsyncCancelQueryNotSupportedByHS1")));
}

bool DruneThriftHiveClient::FetchNext(DruneRowSetBuffer&, DruneQueryExecutionContext&)
{
    TAVROTHROW_INVALID_OPR(tavro_wstring("FetchNext"));
}

void DruneThriftHiveClient::ThrowOnFetchFailure(DruneRowSetBuffer& in_buffer)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ThrowOnFetchFailure");
    if (in_buffer.m_isUnknownFetchError)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           tavro_wstring("DruneGenericRSFetchError")));
    }
    if (in_buffer.m_isFetchFailed)
    {
        ThrowClientError(in_buffer.m_serverErrorMessage);
    }
    if (in_buffer.m_isFetchTransportError)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_COMM_LINK_FAILURE, DRUNE_ERROR,
                                           tavro_wstring("DruneConnFailedWithError"),
                                           std::vector<tavro_wstring>{tavro_wstring(in_buffer.m_fetchErrorMessage)}));
    }
}

std::string DruneThriftHiveClient::GetServerSideProperty(const std::string&)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetServerSideProperty");
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring("DruneIllegalOperation")));
}

void DruneThriftHiveClient::ParseCurrentRow(DruneQueryExecutionContext& io_context)
{
    if (io_context.m_currentRowContext.IsNull())
    {
        return;
    }
    DruneResultSetCurrentRowContext& current = *io_context.m_currentRowContext;
    const size_t columns = static_cast<size_t>(current.m_columnCount);
    current.m_cellInfos.resize(columns);
    if (0 == columns || nullptr == current.m_rowSetBuffer || current.m_currentRow < 0 ||
        current.m_rowSetBuffer->m_rowStrings.size() <= static_cast<size_t>(current.m_currentRow))
    {
        return;
    }
    const std::string& row = current.m_rowSetBuffer->m_rowStrings[static_cast<size_t>(current.m_currentRow)];
    // A system-environment row is a key and a value: only its first "="
    // separates, so that a value keeps the "=" it holds.
    const char separator = io_context.m_isSysEnvTableQuery ? '=' : '\t';
    const char* cellStart = row.data();
    const char* const end = row.data() + row.size();
    size_t column = 0;
    while (column < columns)
    {
        const bool separates = !io_context.m_isSysEnvTableQuery || 0 == column;
        const char* const found =
            separates ? static_cast<const char*>(std::memchr(cellStart, separator, static_cast<size_t>(end - cellStart)))
                      : nullptr;
        const char* const cellEnd = nullptr == found ? end : found;
        current.m_cellInfos[column++] =
            DruneResultSetCurrentRowContext::CellInfo(cellStart, static_cast<uint64_t>(cellEnd - cellStart));
        if (nullptr == found)
        {
            break;
        }
        cellStart = found + 1;
    }
    for (; column < columns; ++column)
    {
        current.m_cellInfos[column] = DruneResultSetCurrentRowContext::CellInfo(HIVE_COLUMN_NULL_VALUE_STR, 4);
    }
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
