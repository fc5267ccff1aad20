#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "DruneClientErrors.h"
#include "DruneClientLog.h"
#include "DruneThriftHiveErrors.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneCurrentRowPreparation.h"
#include "driver/HiveClient/DruneHS1AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneResultSetCurrentRowContext.h"
#include "driver/HiveClient/DruneHS1DataRetriever.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/trace.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <thrift-generated/ThriftHive.h>

#include <cstdlib>
#include <cstring>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOThriftHiveClient";

[[noreturn]] void ThrowCommLinkFailure(const char* in_key, const char* in_text)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_COMM_LINK_FAILURE, DRUNE_ERROR, tavro_wstring(in_key),
                                       std::vector<tavro_wstring>{tavro_wstring(in_text)}));
}

void RecordServerFailure(DruneRowSetBuffer& io_buffer, const std::string& in_message)
{
    io_buffer.m_isFetchFailed = true;
    io_buffer.m_serverErrorMessage = in_message;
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
                                                 in_untranslatedQuery, m_backendCxn, *m_settings);
}

void DruneThriftHiveClient::Execute(DruneQueryExecutionContext& in_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Execute");
    if (in_context.m_hasExecuted)
    {
        return;
    }
    DruneHS1AutoQueryExecutionContext& context = dynamic_cast<DruneHS1AutoQueryExecutionContext&>(in_context);
    try
    {
        ExecuteWithConnRetry(context);
    }
    catch (Support::ErrorException& e)
    {
        if (!context.m_isSysEnvTableQuery)
        {
            throw;
        }
        // The system table only refines what the connection knows of the
        // server: without it the connection goes on.
        TAVRO_TRACE(2, "Error occured while executing query for system table: %s",
                    e.GetMessageText(nullptr, "en-US").GetAsUTF8().c_str());
    }
    if (context.m_isExecuteOnly)
    {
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
    PrepareCurrentRowContext(context);
    if (context.m_dataRetrievers.empty())
    {
        CreateDataRetrievers(context);
    }
}

bool DruneThriftHiveClient::IsFallbackDue(const DruneHS1AutoQueryExecutionContext& in_context,
                                          const Apache::Hadoop::Hive::HiveServerException& in_refusal) const
{
    if (m_settings->m_disableTranslatedToOriginalQueryFallback || in_context.m_untranslatedQuery.IsNull())
    {
        return false;
    }
    // Hive numbers its syntax and semantic-analysis errors 10000 to 19999;
    // other servers say so only through the state 42000.
    const bool isAnalysisError = 10000 <= in_refusal.errorCode && in_refusal.errorCode <= 19999;
    return isAnalysisError || 42000 == std::strtoul(in_refusal.SQLState.c_str(), nullptr, 10);
}

void DruneThriftHiveClient::ExecuteWithFallback(DruneHS1AutoQueryExecutionContext& io_context)
{
    try
    {
        GetBackendCxn().execute(io_context.GetStatement());
    }
    catch (const Apache::Hadoop::Hive::HiveServerException& e)
    {
        if (!IsFallbackDue(io_context, e))
        {
            throw;
        }
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteWithFallback",
                        "Hive returned semantic analysis error ---%s--- while executing translated query ---%s---. "
                        "Now execute the fall back query: %s",
                        e.message.c_str(), io_context.GetStatement().c_str(), io_context.m_untranslatedQuery->c_str());
        io_context.UseUntranslatedQuery();
        GetBackendCxn().execute(io_context.GetStatement());
    }
}

void DruneThriftHiveClient::ExecuteWithConnRetry(DruneHS1AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteWithConnRetry");
    try
    {
        try
        {
            ExecuteWithFallback(io_context);
        }
        catch (apache::thrift::transport::TTransportException& e)
        {
            TAVRO_TRACE(3, "TTransportException: %s", e.what());
            m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteWithConnRetry", "TTransportException: %s",
                            e.what());
            Reconnect(e, false);
            // Once: a second transport failure is reported as it is.
            ExecuteWithFallback(io_context);
        }
        io_context.m_hasExecuted = true;
    }
    catch (...)
    {
        ThriftHiveErrors::RethrowAsClientError("DruneExecuteQueryError", {io_context.GetStatement()});
    }
}

void DruneThriftHiveClient::CreateDataRetrievers(DruneQueryExecutionContext& io_context)
{
    DSI::IColumns* columns = io_context.m_resultSetSchema->m_columns;
    DruneResultSetCurrentRowContext& row = *io_context.m_currentRowContext;
    for (uint16_t i = 0; i < row.m_columnCount; ++i)
    {
        io_context.m_dataRetrievers.TakeOwnership(CreateHS1DataRetriever(row.m_columnSqlTypes[i],
                                                                         *columns->GetColumn(i)->GetMetadata(),
                                                                         m_retrieverWarningListener, row, i)
                                                      .release());
    }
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
    catch (...)
    {
        ThriftHiveErrors::RethrowAsClientError("DruneTestConnectionUnknownError");
    }
}

void DruneThriftHiveClient::AsyncCancelQuery(DruneQueryExecutionContext&)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "AsyncCancelQuery");
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring("AsyncCancelQueryNotSupportedByHS1")));
}

void DruneThriftHiveClient::FetchBatch(DruneRowSetBuffer& io_buffer)
{
    io_buffer.m_rowStrings.clear();
    GetBackendCxn().fetchN(io_buffer.m_rowStrings, m_settings->m_rowsFetchedPerBlock);
}

void DruneThriftHiveClient::FetchWithConnRetry(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext& io_context)
{
    try
    {
        FetchBatch(io_buffer);
    }
    catch (apache::thrift::transport::TTransportException& e)
    {
        // Rows already handed on cannot be fetched again without repeating
        // them: only a result not yet read is run again.
        if (io_context.m_hasFetchedRows || !m_settings->m_autoReconnect)
        {
            TAVROTHROW(Support::ErrorException(Support::DIAG_COMM_LINK_FAILURE, DRUNE_ERROR,
                                               tavro_wstring("DruneConnFailedWithError"),
                                               std::vector<tavro_wstring>{tavro_wstring(e.what())}));
        }
        // Run again for its rows alone: the columns stay, since the
        // statement's descriptors point at them and the application may be
        // describing them while this thread fetches; the same statement
        // describes the same result.
        io_context.m_hasExecuted = false;
        io_context.m_hasFetchedRows = false;
        ExecuteWithConnRetry(dynamic_cast<DruneHS1AutoQueryExecutionContext&>(io_context));
        FetchBatch(io_buffer);
    }
}

bool DruneThriftHiveClient::FetchNext(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FetchNext");
    if (!io_context.m_hasExecuted)
    {
        io_buffer.m_hasRows = false;
        return false;
    }
    // Nothing leaves: the reading thread raises what is recorded here when
    // it next needs rows. A failed fetch has no rows, whatever the last
    // batch had.
    io_buffer.m_hasRows = false;
    try
    {
        FetchWithConnRetry(io_buffer, io_context);
        io_buffer.m_rowCount = static_cast<int64_t>(io_buffer.m_rowStrings.size());
        io_buffer.m_hasRows = !io_buffer.m_rowStrings.empty();
        io_context.m_hasFetchedRows = io_context.m_hasFetchedRows || io_buffer.m_hasRows;
        io_context.m_hasMoreRows = io_buffer.m_hasRows;
        io_buffer.NewRowSetFetched();
    }
    catch (const Support::ErrorException& e)
    {
        if (Support::DIAG_COMM_LINK_FAILURE == e.GetStateKey())
        {
            io_buffer.m_isFetchTransportError = true;
            io_buffer.m_fetchErrorMessage = ClientErrors::LostConnectionCause(e);
        }
        else
        {
            io_buffer.m_isUnknownFetchError = true;
        }
    }
    catch (const Apache::Hadoop::Hive::HiveServerException& e)
    {
        RecordServerFailure(io_buffer, e.message);
    }
    catch (const Apache::Hadoop::Hive::UnknownTableException& e)
    {
        RecordServerFailure(io_buffer, e.message);
    }
    catch (const apache::thrift::transport::TTransportException& e)
    {
        io_buffer.m_isFetchTransportError = true;
        io_buffer.m_fetchErrorMessage = e.what();
    }
    catch (const apache::thrift::TException& e)
    {
        RecordServerFailure(io_buffer, e.what());
    }
    catch (...)
    {
        io_buffer.m_isUnknownFetchError = true;
    }
    return io_buffer.m_hasRows;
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
        ThriftHiveErrors::ThrowClientError(in_buffer.m_serverErrorMessage);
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

void DruneThriftHiveClient::AddSysEnvTableRowTorBuffer(const std::string& in_key, const std::string& in_value,
                                                       DruneRowSetBuffer& io_buffer)
{
    io_buffer.m_rowStrings.push_back(in_key + "=" + in_value);
}

void DruneThriftHiveClient::PrepareSysEnvResultBufferForDataRetrieval(DruneRowSetBuffer&, DruneQueryExecutionContext&)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "PrepareSysEnvResultBufferForDataRetrieval");
}

void DruneThriftHiveClient::Connect()
{
    GetBackendCxn();
}

void DruneThriftHiveClient::Reconnect(apache::thrift::transport::TTransportException& in_cause, bool)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Reconnect");
    if (!m_settings->m_autoReconnect)
    {
        ThrowCommLinkFailure("DruneAutoReconnectNotAllowedError", in_cause.what());
    }
    TAVRO_TRACE(4,
                "Attempting to reconnect because TTransportException received from backend client.                 "
                "Error message from TTransportException: %s",
                in_cause.what());
    m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Reconnect",
                    "Attempting to reconnect because TTransportException received from backend client.                 "
                    "Error message from TTransportException: %s",
                    in_cause.what());
    try
    {
        // A failed reconnect leaves the holder empty: the next call asks the
        // pool afresh.
        m_backendCxn = m_cxnPool->Reconnect(std::move(m_backendCxn));
    }
    catch (const apache::thrift::transport::TTransportException& e)
    {
        ThrowCommLinkFailure("DruneReconnectFailed", e.what());
    }
}

} // namespace Drune
} // namespace Tavro
