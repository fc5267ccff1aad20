#include "driver/DataEngine/TemporaryTable/DruneTempTableMetadataCache.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneTablesMetadataCache.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"

#include "DSI/DSIResultSetColumns.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOTempTableMetadataCache";

} // namespace

DruneTempTableMetadataCache::DruneTempTableMetadataCache(IDruneHiveClient& in_client,
                                                         DruneTemporaryTableManager& in_manager,
                                                         DruneSettings& in_settings, Support::ILogger& in_log,
                                                         const std::string& in_currentCatalog,
                                                         DruneConnectionColumnCache* in_connectionColumns)
    : DruneMetadataCache(in_client, in_settings, in_log, in_currentCatalog, in_connectionColumns),
      m_manager(in_manager),
      m_cacheLog(in_log)
{
    m_cacheLog.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOTempTableMetadataCache");
}

DruneTempTableMetadataCache::~DruneTempTableMetadataCache()
{
    m_cacheLog.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOTempTableMetadataCache");
}

void DruneTempTableMetadataCache::LogEntrance(const char* in_function) const
{
    TAVRO_TRACE(4, "Entering function");
    if (m_cacheLog.GetLogLevel() > Support::LOG_DEBUG)
    {
        m_cacheLog.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
    }
}

void DruneTempTableMetadataCache::AddTable(const std::string& in_catalog, const std::string& in_schema,
                                           const DruneTableDescription& in_table)
{
    LogEntrance("AddTable");
    // A temporary table's server table is listed under its ODBC name only,
    // also when it was just created through this cache.
    if (!DruneTemporaryTableManager::IsOdbcTempTableName(in_table.m_tableName) &&
        !m_manager.IsGeneratedTableName(in_table.m_tableName))
    {
        DruneMetadataCache::AddTable(in_catalog, in_schema, in_table);
    }
}

void DruneTempTableMetadataCache::AddTable(const std::string& in_catalog, const std::string& in_schema,
                                           const std::string& in_table)
{
    AddTable(in_catalog, in_schema, DruneTableDescription(in_table, DRUNE_TABLE_TYPE_TABLE));
}

void DruneTempTableMetadataCache::ConverToBackendTableName(const std::string& in_schema, std::string& io_table)
{
    LogEntrance("ConverToBackendTableName");
    if (DruneTemporaryTableManager::IsOdbcTempTableName(io_table))
    {
        io_table = m_manager.GetLockedBackendTemporaryTable(in_schema, io_table)->GetBackendTableName();
    }
}

void DruneTempTableMetadataCache::GetTables(const std::string& in_catalog, const std::string& in_schema,
                                            std::set<DruneTableDescription>& out_tables)
{
    LogEntrance("GetTables");
    DruneMetadataCache::GetTables(in_catalog, in_schema, out_tables);
    m_manager.AppendTempTablesOdbcNames(in_schema, out_tables);
}

bool DruneTempTableMetadataCache::PrefetchTablesMetadata(const Support::tavro_wstring& in_catalog,
                                                         const Support::tavro_wstring& in_schemaPattern,
                                                         const Support::tavro_wstring& in_tablePattern, bool in_fetch)
{
    LogEntrance("PrefetchTablesMetadata");
    const bool isSuccess =
        DruneMetadataCache::PrefetchTablesMetadata(in_catalog, in_schemaPattern, in_tablePattern, in_fetch);
    const std::string& schema = m_settings.m_initialSchema;
    std::set<DruneTableDescription> temporaryTables;
    m_manager.AppendTempTablesOdbcNames(schema, temporaryTables);
    if (!temporaryTables.empty())
    {
        m_catalogCache.m_catalogs.insert(DRUNE_CATALOG);
        GetSchemasMetaCache(DRUNE_CATALOG)->m_schemas.insert(schema);
    }
    // The listing names this connection's server tables as the server
    // does; they are listed under their ODBC names only.
    for (const std::string& catalog : m_catalogCache.m_catalogs)
    {
        const std::set<std::string>& schemas = GetSchemasMetaCache(catalog)->m_schemas;
        if (schemas.end() == schemas.find(schema))
        {
            continue;
        }
        std::set<DruneTableDescription>& tables = GetTablesMetaCache(catalog, schema)->m_tables;
        for (auto table = tables.begin(); table != tables.end();)
        {
            table = m_manager.IsGeneratedTableName(table->m_tableName) ? tables.erase(table) : std::next(table);
        }
    }
    return isSuccess;
}

void DruneTempTableMetadataCache::GetColumnsMetadataFromBackend(const Support::tavro_wstring& in_catalog,
                                                                const Support::tavro_wstring& in_schema,
                                                                const Support::tavro_wstring& in_table,
                                                                DSI::DSIResultSetColumns& out_columns,
                                                                DruneAutoCatalogColumnRemarks* io_remarks)
{
    LogEntrance("GetColumnsMetadataFromBackend");
    if (!DruneTemporaryTableManager::IsOdbcTempTableName(in_table))
    {
        DruneMetadataCache::GetColumnsMetadataFromBackend(in_catalog, in_schema, in_table, out_columns, io_remarks);
        return;
    }
    const std::string schema = in_schema.GetAsUTF8();
    const std::string table = in_table.GetAsUTF8();
    // The entry's lock is held only while the name is read.
    const std::string backendName = m_manager.GetLockedBackendTemporaryTable(schema, table)->GetBackendTableName();
    try
    {
        DruneMetadataCache::GetColumnsMetadataFromBackend(in_catalog, in_schema, DruneUtils::FromUTF8(backendName),
                                                          out_columns, io_remarks);
        if (0 != out_columns.GetColumnCount())
        {
            return;
        }
    }
    catch (const Support::ErrorException& e)
    {
        // A server that describes a missing table with an analysis error
        // instead of no columns: the table vanished all the same.
        if (!Support::IsEqualCI(e.GetMessageKeyOrText().GetAsUTF8(), "DruneHQLSyntaxOrSemanticError"))
        {
            throw;
        }
    }
    m_manager.DropTable(schema, table, m_client);
    const Support::tavro_wstring name = in_catalog + Support::tavro_wstring(DRUNE_TABLE_NAME_DELIMITER) + in_schema +
                                        Support::tavro_wstring(DRUNE_TABLE_NAME_DELIMITER) + in_table;
    TAVROTHROW(Support::ErrorException(Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, DRUNE_ERROR,
                                       Support::tavro_wstring("DruneTempTableNoLongerExistError"),
                                       std::vector<Support::tavro_wstring>{name}));
}

bool DruneTempTableMetadataCache::IsSharedWithConnection(const std::string& in_table) const
{
    return !DruneTemporaryTableManager::IsOdbcTempTableName(in_table);
}

void DruneTempTableMetadataCache::GetTablesFromBackend(const std::string& in_catalog, const std::string& in_schema,
                                                       DruneTablesMetadataCache& io_tables,
                                                       DruneTablesMetadataCache& io_localTemporary,
                                                       DruneTablesMetadataCache& io_globalTemporary)
{
    LogEntrance("GetTablesFromBackend");
    DruneMetadataCache::GetTablesFromBackend(in_catalog, in_schema, io_tables, io_localTemporary, io_globalTemporary);
    m_manager.FilterTempTables(in_schema, io_tables.m_tables);
}

} // namespace Drune
} // namespace Tavro
