// The result-set schema of the HiveServer1 client: getSchema of an executed
// statement, and before execution the LIMIT 0 probe, the prepared columns,
// fast prepare or an execution.
#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "DruneClientLog.h"
#include "DruneResultSetSchemaSteps.h"
#include "DruneThriftHiveErrors.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHS1AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "Tools/trace.h"

#include <thrift-generated/ThriftHive.h>

namespace Tavro {
namespace Drune {

namespace hive = Apache::Hadoop::Hive;
using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOThriftHiveClient";
const char RESULT_SET_SCHEMA_NAME[] = "ResultSetSchema";

} // namespace

DSI::IColumns* DruneThriftHiveClient::GetResultSetSchema(DruneQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetResultSetSchema");
    return GetResultSetSchemaBase(io_context, *this, *m_settings, [&] {
        GetResultSetSchemaInternal(dynamic_cast<DruneHS1AutoQueryExecutionContext&>(io_context));
    });
}

bool DruneThriftHiveClient::GetResultSetSchemaWithLimitZeroQuery(DruneQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetResultSetSchemaWithLimitZeroQuery");
    return GetResultSetSchemaWithLimitZeroQueryBase(io_context, *this, *m_settings);
}

void DruneThriftHiveClient::ForgetResultSchema(DruneHS1AutoQueryExecutionContext& io_context)
{
    ForgetExecutedColumns(io_context);
    io_context.m_hiveSchema.Attach(nullptr);
}

void DruneThriftHiveClient::GetResultSetSchemaInternal(DruneHS1AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetResultSetSchemaInternal");
    _DruneResultSetSchema& schema = *io_context.m_resultSetSchema;
    if (!schema.m_ownedColumns.IsNull())
    {
        return;
    }
    try
    {
        GetHiveResultSetSchema(io_context);
        // Installed whole: a failure leaves no half-built set that a later
        // request would take as the statement's.
        AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        CreateSelectColumns(io_context, *columns);
        schema.m_ownedColumns = std::move(columns);
    }
    catch (...)
    {
        ThriftHiveErrors::RethrowAsClientError("DruneGetRSSchemaError");
    }
    schema.m_columns = schema.m_ownedColumns.Get();
}

void DruneThriftHiveClient::GetHiveResultSetSchema(DruneHS1AutoQueryExecutionContext& io_context)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHiveResultSetSchema");
    if (!io_context.m_hasExecuted || !io_context.m_hiveSchema.IsNull())
    {
        return;
    }
    AutoPtr<hive::Schema> reply(new hive::Schema());
    try
    {
        GetBackendCxn().getSchema(*reply);
    }
    catch (apache::thrift::transport::TTransportException& e)
    {
        // Rows already handed on cannot be read again: only a result not yet
        // read is run again for its schema.
        if (io_context.m_hasFetchedRows)
        {
            throw;
        }
        TAVRO_TRACE(3, "TTransportException: %s", e.what());
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHiveResultSetSchema", "TTransportException: %s",
                        e.what());
        ExecuteWithConnRetry(io_context);
        *reply = hive::Schema();
        GetBackendCxn().getSchema(*reply);
    }
    io_context.m_hiveSchema = std::move(reply);
}

void DruneThriftHiveClient::CreateSelectColumns(const DruneHS1AutoQueryExecutionContext& in_context,
                                                DSI::DSIResultSetColumns& out_columns)
{
    if (in_context.m_hiveSchema.IsNull())
    {
        return;
    }
    DSI::IColumns* prepared = in_context.m_resultSetSchema->m_preparedColumns;
    const DruneColumnNames names(DRUNE_CATALOG, RESULT_SET_SCHEMA_NAME, DRUNE_DEFAULT_RESULT_SET_COLUMN_TABLE_NAME);
    const std::vector<hive::FieldSchema>& fields = in_context.m_hiveSchema->fieldSchemas;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        tavro_wstring name;
        if (nullptr != prepared)
        {
            // The prepared columns name the columns; the server types them.
            if (i >= prepared->GetColumnCount())
            {
                break;
            }
            prepared->GetColumn(static_cast<uint16_t>(i))->GetName(name);
        }
        else if (in_context.m_isLimitZeroQuery)
        {
            std::string rectified = fields[i].name;
            DruneHiveResultSetUtilities::RectifyLimitZeroResultSetColumnName(rectified);
            name = tavro_wstring(rectified);
        }
        else
        {
            name = tavro_wstring(fields[i].name);
        }
        out_columns.AddColumn(
            DruneHiveResultSetUtilities::CreateSelectColumn(names, name, fields[i].type, *m_log, *m_settings)
                .Detach());
    }
}

} // namespace Drune
} // namespace Tavro
