// Everything one statement's data engine has learnt from the server about
// catalogs, schemas, tables, table types, columns and column remarks, so that
// the catalog functions and the SQL engine's name resolution ask the server
// once per object and then answer from memory. It also carries the product's
// catalog model: real server catalogs, or every schema under the synthetic
// "SPARK"; beside the server's schemas "#temp", the global temporary view
// schema and, when shown, the system-environment table.
//
// Narrow names are UTF-8 and compared byte by byte. The cache is never
// invalidated and takes no lock: the ODBC layer serializes the calls on its
// statement. A table's columns also go to, and come from, the connection's
// column cache when one is given, so that the connection's later statements
// need not ask the server again.
#pragma once

#include "DriverSupport/IRemarksMetadataHelper.h"
#include "DriverSupport/ITableTypeMetadataHelper.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"
#include "driver/DataEngine/DruneCatalogMetadataCache.h"
#include "driver/Utils/DruneUtils.h"

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support
namespace DSI {
class DSIResultSetColumns;
} // namespace DSI

namespace Drune {

class DruneConnectionColumnCache;
class DruneSettings;
class IDruneHiveClient;

// The remarks the client collects while it reads columns: catalog, schema,
// table, column to remark. It owns every level and every remark still in it;
// DruneUtils::RetrieveColumnRemarks moves a table's remarks out.
using DruneAutoCatalogColumnRemarks = DruneColumnRemarkMap;

class DruneMetadataCache : public DriverSupport::IRemarksMetadataHelper, public DriverSupport::ITableTypeMetadataHelper
{
public:
    // in_currentCatalog is the connection's current catalog now; the cache
    // keeps it for its whole life. in_connectionColumns, when given, is the
    // connection's column cache; it must outlive this cache.
    DruneMetadataCache(IDruneHiveClient& in_client, DruneSettings& in_settings, Support::ILogger& in_log,
                       const std::string& in_currentCatalog,
                       DruneConnectionColumnCache* in_connectionColumns = nullptr);
    ~DruneMetadataCache() override;

    DruneMetadataCache(const DruneMetadataCache&) = delete;
    DruneMetadataCache& operator=(const DruneMetadataCache&) = delete;

    // Null when the table has no remark recorded for the column; the ordinal
    // is not used.
    const Support::tavro_wstring& GetColumnRemarks(const Support::tavro_wstring& in_catalog,
                                                   const Support::tavro_wstring& in_schema,
                                                   const Support::tavro_wstring& in_table,
                                                   const Support::tavro_wstring& in_column, int in_ordinal) override;
    // Always null: the server keeps no table remarks the driver reads.
    const Support::tavro_wstring& GetTableRemarks(const Support::tavro_wstring& in_catalog,
                                                  const Support::tavro_wstring& in_schema,
                                                  const Support::tavro_wstring& in_table) override;

    // Into the set GetSortedTableList answers from; a name already present
    // keeps its first description.
    virtual void AddTable(const std::string& in_catalog, const std::string& in_schema,
                          const DruneTableDescription& in_table);
    // Maps a table name as the application sees it (in the schema) to the
    // server's name; here the name is left as it is.
    virtual void ConverToBackendTableName(const std::string& in_schema, std::string& io_table);
    // The recorded type, "TABLE" when the table is not in the cached list;
    // never asks the server.
    const std::string& GetTableType(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                                    const Support::tavro_wstring& in_table) override;
    // Copies GetSortedTableList's set into out_tables.
    virtual void GetTables(const std::string& in_catalog, const std::string& in_schema,
                           std::set<DruneTableDescription>& out_tables);

    // The catalog's node, created empty when missing.
    DruneSchemasMetadataCache* GetSchemasMetaCache(const std::string& in_catalog);
    // The schema's node, created empty when missing.
    DruneTablesMetadataCache* GetTablesMetaCache(DruneSchemasMetadataCache& io_schemas, const std::string& in_schema);
    DruneTablesMetadataCache* GetTablesMetaCache(const std::string& in_catalog, const std::string& in_schema);

    // The system-environment schema and table under "SPARK", when shown.
    void AddSystemEnvSchemaAndTablesMetadataToCache();

    // The catalog set; may hold "" on a server with catalogs.
    const std::set<std::string>& GetCatalogs();
    // The non-empty catalogs, built once.
    const std::vector<Support::tavro_wstring>& GetCatalogsForSQLTablesCatalogOnly();
    // Raises "TEMetadataForNonSyntheticCatalogError" on a server without
    // catalogs for any catalog but "SPARK" (case ignored).
    const std::set<std::string>& GetSchemas(const std::string& in_catalog);
    // The current catalog's schemas as a schemas-only table list shows them.
    Support::AutoPtr<std::vector<Support::tavro_wstring>> GetSchemasForSQLTablesSchemaOnly();
    // The table set answering for the schema ("#temp" and the global
    // temporary view schema have their own); one server request fills all
    // three.
    const std::set<DruneTableDescription>& GetSortedTableList(const std::string& in_catalog,
                                                              const std::string& in_schema);
    // Owned by the cache; one server request per table, none when the
    // connection's column cache holds the table.
    DSI::DSIResultSetColumns* GetTableColumns(const std::string& in_catalog, const std::string& in_schema,
                                              const std::string& in_table);

    // One server request for a whole catalog call (in_fetch set); the tree is
    // then marked complete. A null catalog stays null; an empty one becomes
    // the current catalog on a server with catalogs. Answers the request's
    // success.
    virtual bool PrefetchTablesMetadata(const Support::tavro_wstring& in_catalog,
                                        const Support::tavro_wstring& in_schemaPattern,
                                        const Support::tavro_wstring& in_tablePattern, bool in_fetch);
    bool PrefetchColumnsMetadata(const Support::tavro_wstring& in_catalog,
                                 const Support::tavro_wstring& in_schemaPattern,
                                 const Support::tavro_wstring& in_tablePattern,
                                 const Support::tavro_wstring& in_columnPattern, bool in_fetch);

    // The client's sorted function names.
    const std::vector<std::string>& GetFunctions();

    // Whether everything this cache learnt from the server it took from, or
    // gave to, the connection's column cache: a translation made from it
    // then lasts as long as those columns. io_oldestRead is lowered to the
    // oldest time the columns were read at.
    bool IsMadeOfConnectionColumns(std::chrono::steady_clock::time_point& io_oldestRead) const;
    // Exact, case-sensitive.
    bool HasProcedure(const std::string& in_name);

protected:
    // One server request for one table's columns and their remarks.
    virtual void GetColumnsMetadataFromBackend(const Support::tavro_wstring& in_catalog,
                                               const Support::tavro_wstring& in_schema,
                                               const Support::tavro_wstring& in_table,
                                               DSI::DSIResultSetColumns& out_columns,
                                               DruneAutoCatalogColumnRemarks* io_remarks);
    // One server request for a schema's tables, local and global temporary
    // views.
    virtual void GetTablesFromBackend(const std::string& in_catalog, const std::string& in_schema,
                                      DruneTablesMetadataCache& io_tables, DruneTablesMetadataCache& io_localTemporary,
                                      DruneTablesMetadataCache& io_globalTemporary);
    // Whether the table's columns may be taken from and given to the
    // connection's column cache; every table here.
    virtual bool IsSharedWithConnection(const std::string& in_table) const;

    IDruneHiveClient& m_client;
    DruneCatalogMetadataCache m_catalogCache;
    DruneSettings& m_settings;
    Support::ILogger* m_log;
    const std::string m_currentCatalog;

private:
    DruneConnectionColumnCache* const m_connectionColumns;
    // Set by a server read whose answer the connection's column cache does
    // not hold.
    bool m_hasReadOutsideConnection = false;
    std::chrono::steady_clock::time_point m_oldestConnectionRead = std::chrono::steady_clock::time_point::max();

    // A read of the connection's cache, or one given to it, made at
    // in_readAt.
    void NoteConnectionRead(std::chrono::steady_clock::time_point in_readAt);

    void LogEntrance(const char* in_function) const;
    // The connection's column cache when it keeps this table; else null.
    DruneConnectionColumnCache* ConnectionColumnsFor(const std::string& in_table) const;
    // One server request for the table's columns and remarks, given to
    // io_shared (when not null) unless a change overtook the read.
    void ReadTableColumns(const std::string& in_catalog, const std::string& in_schema, const std::string& in_table,
                          DruneTableMetadata& out_metadata, DruneConnectionColumnCache* io_shared);
    bool IsSystemEnvMergedAfterServerLists() const;
    void AddTemporarySchemas(DruneSchemasMetadataCache& io_schemas) const;
    // The node GetSortedTableList answers from, fetched from the server the
    // first time.
    DruneTablesMetadataCache& GetAnsweringTablesNode(const std::string& in_catalog, const std::string& in_schema);
    bool IsSchemaListFetchSkipped(const std::string& in_catalog) const;
    // The catalog a prefetch sends: an empty one becomes the current catalog
    // on a server with catalogs.
    Support::tavro_wstring CatalogForPrefetch(const Support::tavro_wstring& in_catalog) const;
    void MarkPrefetchComplete();
    void StoreFetchedColumns(DSI::DSIResultSetColumns& io_columns);
    void MoveRemarksIntoTables(DruneAutoCatalogColumnRemarks& io_remarks);
    DruneTableMetadata* FindTableMetadata(const std::string& in_catalog, const std::string& in_schema,
                                          const std::string& in_table);
};

} // namespace Drune
} // namespace Tavro
