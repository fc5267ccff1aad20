#include "driver/DataEngine/DruneMetadataCache.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneConnectionColumnCache.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "ThriftExtension/TEComponentId.h"

#include <algorithm>
#include <map>

namespace Tavro {
namespace Drune {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOMetadataCache";
const char TEMPORARY_SCHEMA[] = "#temp";
const char GLOBAL_TEMPORARY_SCHEMA_LITERAL[] = "global_temp";
const char DEFAULT_TABLE_TYPE_STRING[] = "TABLE";

// A null string: the remarks column turns it into SQL NULL.
const tavro_wstring NO_REMARK_AVAILABLE;

const std::string& DefaultTableType()
{
    static const std::string type(DEFAULT_TABLE_TYPE_STRING);
    return type;
}

// Catalog names may be any text; compared as characters with case ignored.
bool IsSameNameIgnoringCase(const std::string& in_left, const std::string& in_right)
{
    return DruneUtils::FromUTF8(in_left).IsEqual(DruneUtils::FromUTF8(in_right), false);
}

// The whole name, case ignored: "#TEMP" qualifies, "#temporary" does not.
bool IsTemporarySchema(const std::string& in_schema)
{
    return Support::IsEqualCI(in_schema, TEMPORARY_SCHEMA);
}

} // namespace

DruneMetadataCache::DruneMetadataCache(IDruneHiveClient& in_client, DruneSettings& in_settings,
                                       Support::ILogger& in_log, const std::string& in_currentCatalog,
                                       DruneConnectionColumnCache* in_connectionColumns)
    : m_client(in_client),
      m_settings(in_settings),
      m_log(&in_log),
      m_currentCatalog(in_currentCatalog),
      m_connectionColumns(in_connectionColumns)
{
    LogEntrance(CLASS_NAME);
    // A purely synthetic "SPARK" has its only schema ready before anything
    // is asked; otherwise the entry is merged after the server's lists.
    if (!IsSystemEnvMergedAfterServerLists())
    {
        AddSystemEnvSchemaAndTablesMetadataToCache();
    }
}

DruneMetadataCache::~DruneMetadataCache()
{
    LogEntrance("~FOMetadataCache");
}

void DruneMetadataCache::LogEntrance(const char* in_function) const
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

bool DruneMetadataCache::IsSystemEnvMergedAfterServerLists() const
{
    return !m_settings.m_isServerSupportsCatalogs || m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog;
}

void DruneMetadataCache::AddTemporarySchemas(DruneSchemasMetadataCache& io_schemas) const
{
    io_schemas.m_schemas.insert(TEMPORARY_SCHEMA);
    io_schemas.m_schemas.insert(m_settings.m_globalTempViewSchemaName);
}

DruneSchemasMetadataCache* DruneMetadataCache::GetSchemasMetaCache(const std::string& in_catalog)
{
    AutoPtr<DruneSchemasMetadataCache>& node = m_catalogCache.m_schemasByCatalog[in_catalog];
    if (node.IsNull())
    {
        node.Attach(new DruneSchemasMetadataCache());
    }
    return node.Get();
}

DruneTablesMetadataCache* DruneMetadataCache::GetTablesMetaCache(DruneSchemasMetadataCache& io_schemas,
                                                                 const std::string& in_schema)
{
    AutoPtr<DruneTablesMetadataCache>& node = io_schemas.m_tablesBySchema[in_schema];
    if (node.IsNull())
    {
        node.Attach(new DruneTablesMetadataCache());
    }
    return node.Get();
}

DruneTablesMetadataCache* DruneMetadataCache::GetTablesMetaCache(const std::string& in_catalog,
                                                                 const std::string& in_schema)
{
    return GetTablesMetaCache(*GetSchemasMetaCache(in_catalog), in_schema);
}

void DruneMetadataCache::AddSystemEnvSchemaAndTablesMetadataToCache()
{
    LogEntrance("AddSystemEnvSchemaAndTablesMetadataToCache");
    if (!m_settings.m_showSystemTable)
    {
        return;
    }
    m_catalogCache.m_catalogs.insert(DRUNE_CATALOG);
    DruneSchemasMetadataCache& schemas = *GetSchemasMetaCache(DRUNE_CATALOG);
    schemas.m_schemas.insert(SYS_ENV_SCHEMA);
    schemas.m_isFetched = true;
    AutoPtr<DruneTablesMetadataCache>& tables = schemas.m_tablesBySchema[SYS_ENV_SCHEMA];
    if (tables.IsNull())
    {
        tables.Attach(new DruneTablesMetadataCache());
        tables->m_tables.insert(DruneTableDescription(SYS_ENV_TABLE, DEFAULT_TABLE_TYPE_STRING));
        tables->m_isFetched = true;
    }
}

const std::set<std::string>& DruneMetadataCache::GetCatalogs()
{
    LogEntrance("GetCatalogs");
    if (!m_catalogCache.m_areCatalogsFetched)
    {
        std::vector<std::string> names;
        if (m_settings.m_isServerSupportsCatalogs)
        {
            m_hasReadOutsideConnection = true;
            m_client.GetCatalogs(names);
            if (m_settings.m_showSystemTable)
            {
                names.push_back(DRUNE_CATALOG);
            }
            names.push_back(std::string());
        }
        else
        {
            names.push_back(DRUNE_CATALOG);
        }
        m_catalogCache.m_catalogs = std::set<std::string>(names.begin(), names.end());
        m_catalogCache.m_areCatalogsFetched = true;
    }
    if (!m_catalogCache.m_isCatalogListBuilt)
    {
        for (const std::string& catalog : m_catalogCache.m_catalogs)
        {
            if (!catalog.empty())
            {
                m_catalogCache.m_catalogList.push_back(DruneUtils::FromUTF8(catalog));
            }
        }
        m_catalogCache.m_isCatalogListBuilt = true;
    }
    return m_catalogCache.m_catalogs;
}

const std::vector<tavro_wstring>& DruneMetadataCache::GetCatalogsForSQLTablesCatalogOnly()
{
    LogEntrance("GetCatalogsForSQLTablesCatalogOnly");
    GetCatalogs();
    return m_catalogCache.m_catalogList;
}

bool DruneMetadataCache::IsSchemaListFetchSkipped(const std::string& in_catalog) const
{
    const bool isMetadataByQuery =
        m_settings.m_getSchemasWithQuery || m_settings.m_getTablesWithQuery || m_settings.m_isGetColumnsWithQuery;
    return m_settings.m_isEnableCurrentCatalogCheckOnMetadataQuery && isMetadataByQuery &&
           !IsSameNameIgnoringCase(in_catalog, m_currentCatalog) &&
           m_settings.m_isGetMetadataWithQueryFromCurrentCatalogOnly;
}

const std::set<std::string>& DruneMetadataCache::GetSchemas(const std::string& in_catalog)
{
    LogEntrance("GetSchemas");
    const bool hasCatalogs = m_settings.m_isServerSupportsCatalogs;
    if (!hasCatalogs && !Support::IsEqualCI(in_catalog, DRUNE_CATALOG))
    {
        std::vector<tavro_wstring> parameters(1, DruneUtils::FromUTF8(in_catalog));
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, ThriftExtension::TE_ERROR,
                                           tavro_wstring("TEMetadataForNonSyntheticCatalogError"), parameters));
    }
    DruneSchemasMetadataCache& schemas = *GetSchemasMetaCache(in_catalog);
    if (schemas.m_isFetched)
    {
        return schemas.m_schemas;
    }

    std::vector<std::string> names;
    if (hasCatalogs && in_catalog.empty())
    {
        // The empty catalog holds only the temporary schemas.
        AddTemporarySchemas(schemas);
    }
    else if (!hasCatalogs || !IsSchemaListFetchSkipped(in_catalog))
    {
        m_hasReadOutsideConnection = true;
        m_client.GetSchemaNames(in_catalog, m_currentCatalog, names);
    }
    schemas.m_schemas.insert(names.begin(), names.end());

    if (IsSystemEnvMergedAfterServerLists())
    {
        AddSystemEnvSchemaAndTablesMetadataToCache();
        if (!hasCatalogs)
        {
            AddTemporarySchemas(schemas);
        }
    }
    schemas.m_isFetched = true;
    return schemas.m_schemas;
}

AutoPtr<std::vector<tavro_wstring>> DruneMetadataCache::GetSchemasForSQLTablesSchemaOnly()
{
    LogEntrance("GetSchemasForSQLTablesSchemaOnly");
    const std::set<std::string>& schemas = GetSchemas(m_currentCatalog);
    AutoPtr<std::vector<tavro_wstring>> result(new std::vector<tavro_wstring>());
    result->reserve(schemas.size());

    const bool hasCatalogs = m_settings.m_isServerSupportsCatalogs;
    const bool showLocal = m_settings.m_isShowLocalTempSchemasInSQLTablesSchemasOnly;
    const bool showGlobal = m_settings.m_isShowGlobalTempSchemasInSQLTablesSchemasOnly;
    const bool showAllTemporary = m_settings.m_isTempTableAndViewsNotInCatalog && m_currentCatalog.empty();
    bool isLocalEmitted = false;
    for (const std::string& schema : schemas)
    {
        const bool isLocal = IsTemporarySchema(schema);
        const bool isGlobal = Support::IsEqualCI(schema, GLOBAL_TEMPORARY_SCHEMA_LITERAL);
        const bool isEmitted = !hasCatalogs || !(isLocal || isGlobal) || (isLocal && showLocal) ||
                               (isGlobal && showGlobal) || showAllTemporary;
        if (isEmitted)
        {
            result->push_back(DruneUtils::FromUTF8(schema));
            isLocalEmitted = isLocalEmitted || isLocal;
        }
    }
    if (hasCatalogs && showLocal && !isLocalEmitted)
    {
        result->push_back(tavro_wstring(TEMPORARY_SCHEMA));
    }
    return result;
}

const std::set<DruneTableDescription>& DruneMetadataCache::GetSortedTableList(const std::string& in_catalog,
                                                                              const std::string& in_schema)
{
    LogEntrance("GetSortedTableList");
    return GetAnsweringTablesNode(in_catalog, in_schema).m_tables;
}

DruneTablesMetadataCache& DruneMetadataCache::GetAnsweringTablesNode(const std::string& in_catalog,
                                                                     const std::string& in_schema)
{
    const std::string& catalog =
        (m_settings.m_isServerSupportsCatalogs && in_catalog.empty()) ? m_currentCatalog : in_catalog;
    const std::string& globalSchema = m_settings.m_globalTempViewSchemaName;
    const bool isLocal = IsTemporarySchema(in_schema);
    const bool isGlobal = IsSameNameIgnoringCase(in_schema, globalSchema);

    // The server answers for the schema, its local temporary views (kept
    // under "#temp") and the global ones in one request; the main list of
    // "#temp" is the default database's.
    DruneTablesMetadataCache& main =
        *GetTablesMetaCache(catalog, isLocal ? std::string(DRUNE_DEFAULT_DATABASE) : in_schema);
    DruneTablesMetadataCache& local = *GetTablesMetaCache(in_catalog, TEMPORARY_SCHEMA);
    DruneTablesMetadataCache& global = *GetTablesMetaCache(in_catalog, globalSchema);
    DruneTablesMetadataCache& answering = isLocal ? local : (isGlobal ? global : main);

    if (!answering.m_isFetched)
    {
        m_hasReadOutsideConnection = true;
        GetTablesFromBackend(catalog, in_schema, main, local, global);
        global.m_isFetched = true;
        if (isLocal || Support::IsEqualCI(in_schema, DRUNE_DEFAULT_DATABASE))
        {
            main.m_isFetched = true;
            local.m_isFetched = true;
        }
        else if (!isGlobal)
        {
            main.m_isFetched = true;
        }
    }
    return answering;
}

void DruneMetadataCache::GetTables(const std::string& in_catalog, const std::string& in_schema,
                                   std::set<DruneTableDescription>& out_tables)
{
    LogEntrance("GetTables");
    out_tables = GetSortedTableList(in_catalog, in_schema);
}

void DruneMetadataCache::AddTable(const std::string& in_catalog, const std::string& in_schema,
                                  const DruneTableDescription& in_table)
{
    LogEntrance("AddTable");
    GetAnsweringTablesNode(in_catalog, in_schema).m_tables.insert(in_table);
}

void DruneMetadataCache::GetTablesFromBackend(const std::string& in_catalog, const std::string& in_schema,
                                              DruneTablesMetadataCache& io_tables,
                                              DruneTablesMetadataCache& io_localTemporary,
                                              DruneTablesMetadataCache& io_globalTemporary)
{
    LogEntrance("GetTablesFromBackend");
    std::vector<DruneTableDescription> tables;
    std::vector<DruneTableDescription> localTemporary;
    std::vector<DruneTableDescription> globalTemporary;
    m_client.GetTables(tables, localTemporary, globalTemporary, in_catalog, m_currentCatalog, in_schema);
    io_tables.m_tables.insert(tables.begin(), tables.end());
    io_localTemporary.m_tables.insert(localTemporary.begin(), localTemporary.end());
    io_globalTemporary.m_tables.insert(globalTemporary.begin(), globalTemporary.end());
}

DSI::DSIResultSetColumns* DruneMetadataCache::GetTableColumns(const std::string& in_catalog,
                                                              const std::string& in_schema, const std::string& in_table)
{
    LogEntrance("GetTableColumns");
    DruneTablesMetadataCache& tables = *GetTablesMetaCache(in_catalog, in_schema);
    auto found = tables.m_tableMetadata.find(in_table);
    if (tables.m_tableMetadata.end() != found)
    {
        return found->second->m_columns.Get();
    }

    AutoPtr<DruneTableMetadata> metadata(new DruneTableMetadata());
    DruneConnectionColumnCache* const shared = ConnectionColumnsFor(in_table);
    DruneConnectionColumnCache::Clock::time_point readAt;
    if ((nullptr != shared) && shared->CopyInto(in_catalog, in_schema, in_table, *metadata, &readAt))
    {
        NoteConnectionRead(readAt);
    }
    else
    {
        ReadTableColumns(in_catalog, in_schema, in_table, *metadata, shared);
    }
    DSI::DSIResultSetColumns* columns = metadata->m_columns.Get();
    tables.m_tableMetadata[in_table] = std::move(metadata);
    return columns;
}

DruneConnectionColumnCache* DruneMetadataCache::ConnectionColumnsFor(const std::string& in_table) const
{
    const bool isShared =
        (nullptr != m_connectionColumns) && m_connectionColumns->IsEnabled() && IsSharedWithConnection(in_table);
    return isShared ? m_connectionColumns : nullptr;
}

void DruneMetadataCache::ReadTableColumns(const std::string& in_catalog, const std::string& in_schema,
                                          const std::string& in_table, DruneTableMetadata& out_metadata,
                                          DruneConnectionColumnCache* io_shared)
{
    const DruneConnectionColumnCache::ReadTicket ticket =
        (nullptr == io_shared) ? DruneConnectionColumnCache::ReadTicket() : io_shared->BeginRead();
    DruneAutoCatalogColumnRemarks remarks;
    GetColumnsMetadataFromBackend(DruneUtils::FromUTF8(in_catalog), DruneUtils::FromUTF8(in_schema),
                                  DruneUtils::FromUTF8(in_table), *out_metadata.m_columns, &remarks);
    DruneUtils::RetrieveColumnRemarks(remarks, in_catalog, in_schema, in_table, out_metadata.m_columnRemarks);
    if (nullptr == io_shared)
    {
        m_hasReadOutsideConnection = true;
        return;
    }
    io_shared->Keep(in_catalog, in_schema, in_table, out_metadata, ticket);
    // A table without columns is not kept: it is looked for again.
    if (0 == out_metadata.m_columns->GetColumnCount())
    {
        m_hasReadOutsideConnection = true;
    }
    NoteConnectionRead(ticket.m_startedAt);
}

void DruneMetadataCache::NoteConnectionRead(std::chrono::steady_clock::time_point in_readAt)
{
    m_oldestConnectionRead = std::min(m_oldestConnectionRead, in_readAt);
}

bool DruneMetadataCache::IsMadeOfConnectionColumns(std::chrono::steady_clock::time_point& io_oldestRead) const
{
    io_oldestRead = std::min(io_oldestRead, m_oldestConnectionRead);
    return !m_hasReadOutsideConnection;
}

bool DruneMetadataCache::IsSharedWithConnection(const std::string&) const
{
    return true;
}

void DruneMetadataCache::GetColumnsMetadataFromBackend(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                                       const tavro_wstring& in_table,
                                                       DSI::DSIResultSetColumns& out_columns,
                                                       DruneAutoCatalogColumnRemarks* io_remarks)
{
    LogEntrance("GetColumnsMetadataFromBackend");
    m_client.GetTableSchema(out_columns, in_catalog, m_currentCatalog, in_schema, in_table, io_remarks);
}

tavro_wstring DruneMetadataCache::CatalogForPrefetch(const tavro_wstring& in_catalog) const
{
    if (m_settings.m_isServerSupportsCatalogs && !in_catalog.IsNull() && in_catalog.IsEmpty())
    {
        return DruneUtils::FromUTF8(m_currentCatalog);
    }
    return in_catalog;
}

void DruneMetadataCache::MarkPrefetchComplete()
{
    m_catalogCache.m_areCatalogsFetched = true;
    for (auto& catalog : m_catalogCache.m_schemasByCatalog)
    {
        catalog.second->m_isFetched = true;
    }
    std::string home(DRUNE_CATALOG);
    if (m_settings.m_isServerSupportsCatalogs)
    {
        home.clear();
        m_catalogCache.m_catalogs.insert(home);
    }
    GetTablesMetaCache(home, TEMPORARY_SCHEMA)->m_isFetched = true;
    GetTablesMetaCache(home, m_settings.m_globalTempViewSchemaName)->m_isFetched = true;
}

bool DruneMetadataCache::PrefetchTablesMetadata(const tavro_wstring& in_catalog, const tavro_wstring& in_schemaPattern,
                                                const tavro_wstring& in_tablePattern, bool in_fetch)
{
    LogEntrance("PrefetchTablesMetadata");
    bool isSuccess = true;
    if (in_fetch)
    {
        m_hasReadOutsideConnection = true;
        isSuccess =
            m_client.GetTables(CatalogForPrefetch(in_catalog), in_schemaPattern, in_tablePattern, m_catalogCache);
    }
    if (IsSystemEnvMergedAfterServerLists())
    {
        AddSystemEnvSchemaAndTablesMetadataToCache();
    }
    if (isSuccess)
    {
        MarkPrefetchComplete();
    }
    return isSuccess;
}

DruneTableMetadata* DruneMetadataCache::FindTableMetadata(const std::string& in_catalog, const std::string& in_schema,
                                                          const std::string& in_table)
{
    DruneTablesMetadataCache& tables = *GetTablesMetaCache(in_catalog, in_schema);
    auto found = tables.m_tableMetadata.find(in_table);
    return (tables.m_tableMetadata.end() == found) ? nullptr : found->second.Get();
}

void DruneMetadataCache::StoreFetchedColumns(DSI::DSIResultSetColumns& io_columns)
{
    // A table whose columns were cached before this request is complete: a
    // repeated prefetch leaves it as it is rather than duplicating columns.
    std::map<DruneTableMetadata*, bool> isFilledByThisRequest;

    // Last to first, each inserted in front, so every table keeps the
    // server's column order.
    for (uint16_t index = io_columns.GetColumnCount(); index > 0; --index)
    {
        AutoPtr<DSI::IColumn> column(io_columns.RemoveColumn(static_cast<uint16_t>(index - 1)));
        tavro_wstring name;
        column->GetCatalogName(name);
        const std::string catalog = name.GetAsUTF8();
        column->GetSchemaName(name);
        const std::string schema = name.GetAsUTF8();
        column->GetTableName(name);
        const std::string table = name.GetAsUTF8();

        m_catalogCache.m_catalogs.insert(catalog);
        DruneSchemasMetadataCache& schemas = *GetSchemasMetaCache(catalog);
        schemas.m_schemas.insert(schema);
        DruneTablesMetadataCache& tables = *GetTablesMetaCache(schemas, schema);
        tables.m_isFetched = true;
        AutoPtr<DruneTableMetadata>& entry = tables.m_tableMetadata[table];
        if (entry.IsNull())
        {
            entry.Attach(new DruneTableMetadata());
            tables.m_tables.insert(DruneTableDescription(table, DEFAULT_TABLE_TYPE_STRING));
        }
        auto decision = isFilledByThisRequest.emplace(entry.Get(), 0 == entry->m_columns->GetColumnCount()).first;
        if (decision->second)
        {
            entry->m_columns->InsertColumn(column.Detach(), 0);
        }
    }
}

void DruneMetadataCache::MoveRemarksIntoTables(DruneAutoCatalogColumnRemarks& io_remarks)
{
    for (auto& catalog : m_catalogCache.m_schemasByCatalog)
    {
        for (auto& schema : catalog.second->m_tablesBySchema)
        {
            for (auto& table : schema.second->m_tableMetadata)
            {
                DruneUtils::RetrieveColumnRemarks(io_remarks, catalog.first, schema.first, table.first,
                                                  table.second->m_columnRemarks);
            }
        }
    }
}

bool DruneMetadataCache::PrefetchColumnsMetadata(const tavro_wstring& in_catalog, const tavro_wstring& in_schemaPattern,
                                                 const tavro_wstring& in_tablePattern,
                                                 const tavro_wstring& in_columnPattern, bool in_fetch)
{
    LogEntrance("PrefetchColumnsMetadata");
    bool isSuccess = true;
    if (in_fetch)
    {
        const tavro_wstring schema = (!in_schemaPattern.IsNull() && IsTemporarySchema(in_schemaPattern.GetAsUTF8()))
                                         ? tavro_wstring(DRUNE_DEFAULT_DATABASE)
                                         : in_schemaPattern;
        DSI::DSIResultSetColumns columns(true);
        DruneAutoCatalogColumnRemarks remarks;
        m_hasReadOutsideConnection = true;
        isSuccess = m_client.GetColumns(columns, CatalogForPrefetch(in_catalog), schema, in_tablePattern,
                                        in_columnPattern, &remarks);
        if (isSuccess)
        {
            StoreFetchedColumns(columns);
            MoveRemarksIntoTables(remarks);
        }
    }
    if (IsSystemEnvMergedAfterServerLists())
    {
        AddSystemEnvSchemaAndTablesMetadataToCache();
    }
    if (isSuccess)
    {
        MarkPrefetchComplete();
    }
    return isSuccess;
}

const tavro_wstring& DruneMetadataCache::GetColumnRemarks(const tavro_wstring& in_catalog,
                                                          const tavro_wstring& in_schema, const tavro_wstring& in_table,
                                                          const tavro_wstring& in_column, int)
{
    LogEntrance("GetColumnRemarks");
    // Every key of the cache is UTF-8, whatever the application's encoding.
    DruneTableMetadata* table = FindTableMetadata(in_catalog.GetAsUTF8(), in_schema.GetAsUTF8(), in_table.GetAsUTF8());
    if (nullptr == table)
    {
        return NO_REMARK_AVAILABLE;
    }
    auto found = table->m_columnRemarks.find(in_column);
    if ((table->m_columnRemarks.end() == found) || found->second.IsNull() || found->second->IsNull())
    {
        return NO_REMARK_AVAILABLE;
    }
    return *found->second;
}

const tavro_wstring& DruneMetadataCache::GetTableRemarks(const tavro_wstring&, const tavro_wstring&,
                                                         const tavro_wstring&)
{
    LogEntrance("GetTableRemarks");
    return NO_REMARK_AVAILABLE;
}

const std::string& DruneMetadataCache::GetTableType(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                                    const tavro_wstring& in_table)
{
    LogEntrance("GetTableType");
    const DruneTablesMetadataCache& tables = *GetTablesMetaCache(in_catalog.GetAsUTF8(), in_schema.GetAsUTF8());
    auto found = tables.m_tables.find(DruneTableDescription(in_table.GetAsUTF8(), std::string()));
    return (tables.m_tables.end() == found) ? DefaultTableType() : found->m_tableType;
}

void DruneMetadataCache::ConverToBackendTableName(const std::string&, std::string&)
{
    LogEntrance("ConverToBackendTableName");
}

const std::vector<std::string>& DruneMetadataCache::GetFunctions()
{
    LogEntrance("GetFunctions");
    m_hasReadOutsideConnection = true;
    return m_client.GetFunctions();
}

bool DruneMetadataCache::HasProcedure(const std::string& in_name)
{
    LogEntrance("HasProcedure");
    const std::vector<std::string>& functions = GetFunctions();
    return std::binary_search(functions.begin(), functions.end(), in_name);
}

} // namespace Drune
} // namespace Tavro
