// The metadata cache of a data engine on a connection with temporary
// tables: the connection's ODBC temporary tables appear in table lists
// under their ODBC names and resolve to their generated server tables,
// while server listings lose every connection's generated tables. A
// temporary table whose server table has vanished is forgotten and
// reported.
#pragma once

#include "driver/DataEngine/DruneMetadataCache.h"

namespace Tavro {
namespace Drune {

class DruneTemporaryTableManager;

class DruneTempTableMetadataCache : public DruneMetadataCache
{
public:
    // The manager is the connection's and outlives the cache.
    DruneTempTableMetadataCache(IDruneHiveClient& in_client, DruneTemporaryTableManager& in_manager,
                                DruneSettings& in_settings, Support::ILogger& in_log,
                                const std::string& in_currentCatalog,
                                DruneConnectionColumnCache* in_connectionColumns = nullptr);
    ~DruneTempTableMetadataCache() override;

    // An ODBC temporary table name, or a generated server name, is never
    // recorded as a server table.
    void AddTable(const std::string& in_catalog, const std::string& in_schema,
                  const DruneTableDescription& in_table) override;
    // "#t" becomes its server table's name ("TempTableNotExistError" when
    // the connection has no such table); other names stay.
    void ConverToBackendTableName(const std::string& in_schema, std::string& io_table) override;
    // The cached tables and the schema's live temporary tables.
    void GetTables(const std::string& in_catalog, const std::string& in_schema,
                   std::set<DruneTableDescription>& out_tables) override;

    // The server's listing, and the schema of the live temporary tables
    // even when the server matched nothing: a name pattern such as "#t"
    // matches no server table, and the listing filters the ODBC names the
    // schema's tables include.
    bool PrefetchTablesMetadata(const Support::tavro_wstring& in_catalog,
                                const Support::tavro_wstring& in_schemaPattern,
                                const Support::tavro_wstring& in_tablePattern, bool in_fetch) override;

    // Records a server table of type "TABLE", unless the name is an ODBC
    // temporary table name or a generated one.
    virtual void AddTable(const std::string& in_catalog, const std::string& in_schema, const std::string& in_table);

protected:
    // An ODBC temporary table's columns come from its server table; none
    // there drops the table and raises "DruneTempTableNoLongerExistError".
    void GetColumnsMetadataFromBackend(const Support::tavro_wstring& in_catalog,
                                       const Support::tavro_wstring& in_schema, const Support::tavro_wstring& in_table,
                                       DSI::DSIResultSetColumns& out_columns,
                                       DruneAutoCatalogColumnRemarks* io_remarks) override;
    // The server's listing without generated temporary-table names.
    void GetTablesFromBackend(const std::string& in_catalog, const std::string& in_schema,
                              DruneTablesMetadataCache& io_tables, DruneTablesMetadataCache& io_localTemporary,
                              DruneTablesMetadataCache& io_globalTemporary) override;
    // Not an ODBC temporary table: its columns are read from the server at
    // each statement, as that read is what finds its server table gone (the
    // sweep of another connection drops it once its time is up).
    bool IsSharedWithConnection(const std::string& in_table) const override;

private:
    void LogEntrance(const char* in_function) const;

    DruneTemporaryTableManager& m_manager;
    Support::ILogger& m_cacheLog;
};

} // namespace Drune
} // namespace Tavro
