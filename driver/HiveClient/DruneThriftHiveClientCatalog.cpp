// Catalog lists of the HiveServer1 client: the one catalog, schemas, tables
// and table columns from the metastore calls or, on Hive 0.9 up to below
// 1.0, from SHOW and SELECT queries; the function list; and the keys
// HiveServer1 does not have.
#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "DruneClientLog.h"
#include "DruneThriftHiveErrors.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneTableDescription.h"
#include "driver/HiveClient/DruneHS1AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIResultSetColumns.h"
#include "Support/NarrowStringUtilities.h"
#include "Tools/trace.h"

#include <thrift-generated/ThriftHive.h>

#include <algorithm>

namespace Tavro {
namespace Drune {

namespace hive = Apache::Hadoop::Hive;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOThriftHiveClient";

std::string BackQuoted(const std::string& in_name)
{
    std::string quoted = in_name;
    DruneUtils::SurroundWithBackQuotes(quoted);
    return quoted;
}

// The fields of the system-environment table, which every connection reads.
std::vector<hive::FieldSchema> SysEnvFields()
{
    std::vector<hive::FieldSchema> fields(2);
    fields[0].name = SYS_ENV_KEY_COLUMN_NAME;
    fields[1].name = SYS_ENV_VALUE_COLUMN_NAME;
    fields[0].type = fields[1].type = "STRING";
    return fields;
}

[[noreturn]] void ThrowKeysNotSupported()
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       tavro_wstring("PkFkNotSupportedByHS1")));
}

} // namespace

bool DruneThriftHiveClient::IsQueryServer() const
{
    return 0 == m_settings->m_hiveMajorVersion && m_settings->m_hiveMinorVersion >= 9;
}

template <typename Call>
void DruneThriftHiveClient::CallMetastore(const char* in_function, Call in_call)
{
    try
    {
        in_call(GetBackendCxn());
    }
    catch (apache::thrift::transport::TTransportException& e)
    {
        TAVRO_TRACE(3, "TTransportException: %s", e.what());
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, "TTransportException: %s", e.what());
        Reconnect(e, false);
        // Once: a second transport failure is reported as it is.
        in_call(GetBackendCxn());
    }
}

void DruneThriftHiveClient::ExecuteQueryAndFetchAllRows(const std::string& in_query,
                                                        std::vector<std::string>& out_rows)
{
    // Its destruction sends clean, as for every statement.
    DruneHS1AutoQueryExecutionContext context(in_query, nullptr, WILL_NOT_CANCEL, false, nullptr, nullptr,
                                              m_backendCxn, *m_settings);
    ExecuteWithConnRetry(context);
    GetBackendCxn().fetchAll(out_rows);
}

void DruneThriftHiveClient::GetCatalogs(std::vector<std::string>& out_catalogs)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetCatalogs");
    out_catalogs.assign(1, DRUNE_CATALOG);
}

void DruneThriftHiveClient::GetSchemaNames(const std::string&, const std::string&,
                                           std::vector<std::string>& out_schemas)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSchemaNames");
    out_schemas.clear();
    try
    {
        if (IsQueryServer())
        {
            ExecuteQueryAndFetchAllRows("SHOW DATABASES", out_schemas);
            return;
        }
        CallMetastore("GetSchemaNames", [&](hive::ThriftHiveIf& io_cxn) { io_cxn.get_all_databases(out_schemas); });
    }
    catch (...)
    {
        out_schemas.clear();
        ThriftHiveErrors::RethrowAsClientError("DruneGetSchemaNamesError");
    }
}

void DruneThriftHiveClient::GetTables(std::vector<DruneTableDescription>& out_tables,
                                      std::vector<DruneTableDescription>&, std::vector<DruneTableDescription>&,
                                      const std::string&, const std::string&, const std::string& in_schema)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTables");
    out_tables.clear();
    // The catalog lists add the two schemas of temporary views to every
    // server without catalogs. HiveServer1 has no such views: the tables
    // of the local one's are the default database's, as for HiveServer2,
    // and the global one holds none; neither is a database to ask for.
    if (Support::IsEqualCI(in_schema, m_settings->m_globalTempViewSchemaName))
    {
        return;
    }
    const std::string schema = Support::IsEqualCI(in_schema, DRUNE_TEMP_SCHEMA) ? DRUNE_DEFAULT_DATABASE : in_schema;
    std::vector<std::string> names;
    try
    {
        if (IsQueryServer())
        {
            ExecuteQueryAndFetchAllRows("SHOW TABLES FROM " + BackQuoted(schema), names);
        }
        else
        {
            CallMetastore("GetTables", [&](hive::ThriftHiveIf& io_cxn) { io_cxn.get_all_tables(names, schema); });
        }
    }
    catch (...)
    {
        ThriftHiveErrors::RethrowAsClientError("DruneGetTableNamesError", {in_schema});
    }
    // HiveServer1 does not tell views from tables.
    out_tables.reserve(names.size());
    for (const std::string& name : names)
    {
        out_tables.emplace_back(name, DRUNE_TABLE_TYPE_TABLE);
    }
}

bool DruneThriftHiveClient::GetTables(const tavro_wstring&, const tavro_wstring&, const tavro_wstring&,
                                      DruneCatalogMetadataCache&)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTables");
    return false;
}

bool DruneThriftHiveClient::GetColumns(DSI::DSIResultSetColumns&, const tavro_wstring&, const tavro_wstring&,
                                       const tavro_wstring&, const tavro_wstring&, DruneColumnRemarkMap*)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetColumns");
    return false;
}

void DruneThriftHiveClient::GetTableSchemaWithQuery(DSI::DSIResultSetColumns& out_columns,
                                                    const std::string& in_schema, const std::string& in_table)
{
    DruneHS1AutoQueryExecutionContext context("SELECT * FROM " + BackQuoted(in_schema) + "." + BackQuoted(in_table),
                                              nullptr, WILL_NOT_CANCEL, false, nullptr, nullptr, m_backendCxn,
                                              *m_settings);
    Execute(context);
    DSI::DSIResultSetColumns* learned = context.m_resultSetSchema->m_ownedColumns.Get();
    while (nullptr != learned && 0 < learned->GetColumnCount())
    {
        out_columns.AddColumn(learned->RemoveColumn(0));
    }
}

void DruneThriftHiveClient::GetTableSchema(DSI::DSIResultSetColumns& out_columns, const tavro_wstring& in_catalog,
                                           const std::string&, const tavro_wstring& in_schema,
                                           const tavro_wstring& in_table, DruneColumnRemarkMap*)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTableSchema");
    const std::string catalog = in_catalog.GetAsUTF8();
    const std::string schema = in_schema.GetAsUTF8();
    const std::string table = in_table.GetAsUTF8();
    std::vector<hive::FieldSchema> fields;
    try
    {
        if (Support::IsEqualCI(schema, SYS_ENV_SCHEMA) && Support::IsEqualCI(table, SYS_ENV_TABLE))
        {
            fields = SysEnvFields();
        }
        else if (IsQueryServer())
        {
            GetTableSchemaWithQuery(out_columns, schema, table);
            return;
        }
        else
        {
            CallMetastore("GetTableSchema",
                          [&](hive::ThriftHiveIf& io_cxn) { io_cxn.get_schema(fields, schema, table); });
        }
        for (const hive::FieldSchema& field : fields)
        {
            out_columns.AddColumn(DruneHiveResultSetUtilities::CreateSelectColumn(catalog, schema, table, field.name,
                                                                                 field.type, *m_log, *m_settings)
                                      .Detach());
        }
    }
    catch (...)
    {
        ThriftHiveErrors::RethrowAsClientError("DruneGetTableSchemaError", {schema, table});
    }
}

const std::vector<std::string>& DruneThriftHiveClient::GetFunctions()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetFunctions");
    if (m_areFunctionNamesLoaded)
    {
        return m_functionNames;
    }
    try
    {
        // Read whole before it is kept: a failure leaves the list unloaded,
        // and the next call asks again.
        std::vector<std::string> names;
        ExecuteQueryAndFetchAllRows(DRUNE_HQL_SHOW_FUNCTIONS, names);
        std::sort(names.begin(), names.end());
        m_functionNames.swap(names);
        m_areFunctionNamesLoaded = true;
    }
    catch (...)
    {
        ThriftHiveErrors::RethrowAsClientError("DruneGetFunctionNamesError");
    }
    return m_functionNames;
}

DruneQueryExecutionContext* DruneThriftHiveClient::GetPrimaryKeys(const std::vector<Support::Variant>&,
                                                                  DSI::IColumns&)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetPrimaryKeys");
    ThrowKeysNotSupported();
}

DruneQueryExecutionContext* DruneThriftHiveClient::GetForeignKeys(const std::vector<Support::Variant>&,
                                                                  DSI::IColumns&)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetForeignKeys");
    ThrowKeysNotSupported();
}

} // namespace Drune
} // namespace Tavro
