// A server table as the SQL engine reads it: every row of a
// "SELECT * FROM schema.table" run through the result-set base, with the
// columns the metadata cache knows. The table cannot be written. The class
// also creates and drops server tables for the engine's CREATE TABLE and
// DROP TABLE and for the driver's temporary tables.
#pragma once

#include "driver/DataEngine/DruneResultSetBase.h"
#include "driver/HiveClient/DruneResultSetSchema.h"

#include <string>

namespace Tavro {
namespace DSI {
class IColumns;
} // namespace DSI

namespace Drune {

class DruneMetadataCache;

class DruneTable : public DruneResultSetBase
{
public:
    // Names are UTF-8, the catalog as the data engine resolved it; the
    // current catalog is the default of catalog rectification. An empty
    // schema or table, or an empty catalog on a server without catalogs,
    // raises the engine's invalid-argument error before any server call.
    // With in_isOpen the retrieval statement is prepared and run at the
    // first move; a subclass passes it clear and prepares its own.
    // The statement, settings and cache must outlive the table.
    DruneTable(DruneStatement& in_statement, DruneSettings& in_settings, DruneMetadataCache& in_metadataCache,
               const std::string& in_catalog, const std::string& in_currentCatalog, const std::string& in_schema,
               const std::string& in_table, bool in_isOpen);
    ~DruneTable() override;

    // The cache's columns of the table (owned by the cache), looked up once;
    // "DruneTableNoLongerExistError" (42S02) when the cache has none.
    DSI::IColumns* GetSelectColumns() override;

    // Writes are refused: "InsertNotSupportedError", "DeleteNotSupportedError",
    // "WriteBackNotSupportedError".
    void AppendRow() override;
    void DeleteRow() override;
    bool WriteData(uint16_t in_column, Support::SqlData* in_value, int64_t in_offset, bool in_isDefault) override;

    void GetCatalogName(Support::tavro_wstring& out_name) override;
    void GetSchemaName(Support::tavro_wstring& out_name) override;
    void GetTableName(Support::tavro_wstring& out_name) override;

    // The name of the server table behind this one.
    virtual const std::string& GetBackendTableName();
    // The statement that reads the table, built on the first call and kept:
    // "SELECT * FROM " and the backquoted schema and backend table name.
    virtual const std::string& GetTableDataRetrievalStatment();

    // Runs CREATE [word] TABLE with the columns' names and server type names
    // (with the length of a CHAR or length-bearing VARCHAR column and, at
    // Hive level 4, a DECIMAL's precision and scale), optionally with the
    // delimited ROW FORMAT of the settings, then lists the table in the cache.
    // A length or decimal the server cannot take raises
    // "InvalidVarcharColLenError" before anything is sent; a failed
    // execution leaves the cache unchanged. in_tableType may be null.
    static void CreateTable(const Support::tavro_wstring& in_catalog, const std::string& in_currentCatalog,
                            const std::string& in_schema, const std::string& in_table, DSI::IColumns& in_columns,
                            DruneSettings& in_settings, IDruneHiveClient& in_client,
                            DruneMetadataCache& in_metadataCache, Support::ILogger& in_log, bool in_isRowFormat,
                            const char* in_tableType);

    // Runs DROP TABLE IF EXISTS on the table; the cache is not changed. A
    // null catalog writes none.
    static void DropTable(const Support::tavro_wstring& in_catalog, const std::string& in_schema,
                          const std::string& in_table, IDruneHiveClient& in_client, DruneSettings& in_settings,
                          Support::ILogger& in_log);

protected:
    // Runs the statement at the first move, then reads on through the base.
    bool MoveToNextRow() override;

    // The engine resets, or closes and opens again, a table it reads more
    // than once (the inner side of a correlated subquery, of a nested-loop
    // join): once rows were read, the next move runs the statement again
    // through a new context.
    void MoveToBeforeFirstRow() override;
    void DoCloseCursor() override;
    // Before a move: the new context of a read asked for again.
    void StartReadAgainIfAsked();

    // The context of the retrieval statement, not run yet, as the table's
    // own; a subclass whose statement needs more makes its own.
    virtual void MakeReadContext();

    // Logs the entry of an operation of this class.
    void LogEntrance(const char* in_function) const;

    const std::string m_catalogName;
    const std::string m_currentCatalog;
    const std::string m_schemaName;
    const std::string m_tableName;
    std::string m_retrievalStatement;
    DruneMetadataCache& m_metadataCache;
    // Handed to the execution context: the cache's columns once looked up,
    // and the columns the client learns from the server.
    _DruneResultSetSchema m_resultSetSchema;

private:
    bool m_isReadAgainAsked = false;
    // Whether the first move makes the context of the retrieval statement.
    bool m_isReadContextPending = false;

    // The catalog, schema and table joined with "."
    std::string QualifiedName() const;

    // The names as the engine reads them, converted once: name resolution
    // asks for them for every qualified column reference.
    const Support::tavro_wstring m_wideCatalogName;
    const Support::tavro_wstring m_wideSchemaName;
    const Support::tavro_wstring m_wideTableName;
};

} // namespace Drune
} // namespace Tavro
