// The backend client of a HiveServer1 server: statements run with the
// server's execute call over a pooled HiveServer1 connection, their result
// schema, and the catalog lists from the metastore calls or SHOW queries.
#pragma once

#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include <thrift-generated/ThriftHive.h>

namespace Tavro {
namespace Drune {

class DruneHS1AutoQueryExecutionContext;

class DruneThriftHiveClient : public IDruneHiveClient
{
public:
    // Opens nothing; in_statementListener may be null.
    DruneThriftHiveClient(Support::ILogger& in_log, DruneSettings& in_settings,
                          Support::IWarningListener& in_connectionListener,
                          Support::IWarningListener* in_statementListener, DruneHiveCxnPool& in_pool);

    // Gives the connection back to the pool.
    ~DruneThriftHiveClient() override;

    DruneQueryExecutionContext* CreateQueryExecutionContext(const std::string& in_query,
                                                            const std::atomic<bool>& in_cancelFlag,
                                                            bool in_isExecuteOnly, const DruneStatement* in_statement,
                                                            _DruneResultSetSchema* in_schema,
                                                            const std::string* in_untranslatedQuery) override;

    // execute (the untranslated text after a syntax or semantic refusal of
    // the translated one, one reconnect and retry after a transport error),
    // then getSchema, the result columns and one retriever per column. The
    // context's destruction sends clean.
    void Execute(DruneQueryExecutionContext& in_context) override;

    // HiveServer1 reports neither: empty.
    std::string GetServerName() override;
    std::string GetServerVersion() override;

    void TestConnection() override;

    // HiveServer1 cannot cancel: "AsyncCancelQueryNotSupportedByHS1".
    void AsyncCancelQuery(DruneQueryExecutionContext& in_context) override;
    void Connect() override;
    void Reconnect(apache::thrift::transport::TTransportException& in_cause, bool in_forceDiscovery) override;
    bool FetchNext(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext& io_context) override;
    // Raises the failure the last fetch recorded in the buffer, if any.
    void ThrowOnFetchFailure(DruneRowSetBuffer& in_buffer) override;
    // HiveServer1 has no server-side properties: "DruneIllegalOperation".
    std::string GetServerSideProperty(const std::string& in_name) override;
    // HiveServer1 rows arrive as text lines, split before they are read.
    bool IsRowParsingRequired() override { return true; }
    bool IsNullCellInfosRequired() override { return false; }
    // Splits the current row at TAB ("=" for system-environment rows) into
    // views of the line, one per column; missing trailing cells are "NULL",
    // cells beyond the last column are ignored.
    void ParseCurrentRow(DruneQueryExecutionContext& io_context) override;
    // A system-environment row is one text line, the key, "=" and the value,
    // split again by ParseCurrentRow.
    void AddSysEnvTableRowTorBuffer(const std::string& in_key, const std::string& in_value,
                                    DruneRowSetBuffer& io_buffer) override;
    // The lines need nothing more before they are read.
    void PrepareSysEnvResultBufferForDataRetrieval(DruneRowSetBuffer& io_buffer,
                                                   DruneQueryExecutionContext& io_context) override;

    // The columns of the statement: getSchema's once executed (asked once
    // per execution); before, those of its LIMIT 0 form, the prepared
    // columns, none under fast prepare, or those of running it now.
    DSI::IColumns* GetResultSetSchema(DruneQueryExecutionContext& io_context) override;
    // The LIMIT 0 form of a SELECT on Hive 0.14 or later, then that of its
    // untranslated text; false, and nothing reported, when neither runs.
    bool GetResultSetSchemaWithLimitZeroQuery(DruneQueryExecutionContext& io_context) override;

    // One column per field of the executed statement's Hive schema, typed by
    // its Hive type name, in the result set's catalog "SPARK", schema
    // "ResultSetSchema" and table "ResultSetTable". Prepared columns give
    // the names, and as many columns as they are.
    void CreateSelectColumns(const DruneHS1AutoQueryExecutionContext& in_context,
                             DSI::DSIResultSetColumns& out_columns);

    // Catalog lists. HiveServer1 has one catalog, "SPARK". Schemas, tables
    // and table columns come from SHOW and SELECT queries on Hive 0.9 up to
    // below 1.0, from the metastore calls on every other version (one
    // reconnect and retry after a transport error). Every table is a
    // "TABLE". Output lists are cleared before the server is asked.
    void GetCatalogs(std::vector<std::string>& out_catalogs) override;
    void GetSchemaNames(const std::string& in_catalog, const std::string& in_currentCatalog,
                        std::vector<std::string>& out_schemas) override;
    // The tables of in_schema into out_tables; the temporary lists stay.
    void GetTables(std::vector<DruneTableDescription>& out_tables,
                   std::vector<DruneTableDescription>& out_localTemporaryTables,
                   std::vector<DruneTableDescription>& out_globalTemporaryTables, const std::string& in_catalog,
                   const std::string& in_currentCatalog, const std::string& in_schema) override;
    // Nothing to gather in one call: false, the cache untouched.
    bool GetTables(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                   const Support::tavro_wstring& in_table, DruneCatalogMetadataCache& io_cache) override;
    bool GetColumns(DSI::DSIResultSetColumns& out_columns, const Support::tavro_wstring& in_catalog,
                    const Support::tavro_wstring& in_schema, const Support::tavro_wstring& in_table,
                    const Support::tavro_wstring& in_columnFilter, DruneColumnRemarkMap* io_remarks) override;
    // Appends the table's columns. The system-environment table's two text
    // columns come without a server call. On the SHOW road they are the
    // columns of SELECT * from the table, named as every result's are.
    void GetTableSchema(DSI::DSIResultSetColumns& out_columns, const Support::tavro_wstring& in_catalog,
                        const std::string& in_currentCatalog, const Support::tavro_wstring& in_schema,
                        const Support::tavro_wstring& in_table, DruneColumnRemarkMap* io_remarks) override;
    // SHOW FUNCTIONS, read once per client and kept sorted by bytes.
    const std::vector<std::string>& GetFunctions() override;
    // HiveServer1 has no keys: "PkFkNotSupportedByHS1".
    DruneQueryExecutionContext* GetPrimaryKeys(const std::vector<Support::Variant>& in_restrictions,
                                               DSI::IColumns& in_columns) override;
    DruneQueryExecutionContext* GetForeignKeys(const std::vector<Support::Variant>& in_restrictions,
                                               DSI::IColumns& in_columns) override;

private:
    Apache::Hadoop::Hive::ThriftHiveIf& GetBackendCxn();

    void ExecuteWithConnRetry(DruneHS1AutoQueryExecutionContext& io_context);
    void ExecuteWithFallback(DruneHS1AutoQueryExecutionContext& io_context);
    bool IsFallbackDue(const DruneHS1AutoQueryExecutionContext& in_context,
                       const Apache::Hadoop::Hive::HiveServerException& in_refusal) const;
    // Drops what the last execution read of the result, so that this one
    // reads it afresh.
    void ForgetResultSchema(DruneHS1AutoQueryExecutionContext& io_context);
    // The owned columns of an executed statement, built once from getSchema.
    void GetResultSetSchemaInternal(DruneHS1AutoQueryExecutionContext& io_context);
    // getSchema once per execution, re-running the statement after a lost
    // connection while no row was read.
    void GetHiveResultSetSchema(DruneHS1AutoQueryExecutionContext& io_context);

    // Hive 0.9 up to below 1.0 answers catalog lists only to SHOW queries.
    bool IsQueryServer() const;
    // Every row of in_query, run on a context of its own, into out_rows.
    void ExecuteQueryAndFetchAllRows(const std::string& in_query, std::vector<std::string>& out_rows);
    void GetTableSchemaWithQuery(DSI::DSIResultSetColumns& out_columns, const std::string& in_schema,
                                 const std::string& in_table);
    // A metastore call, made once more on a new connection after a lost one.
    template <typename Call>
    void CallMetastore(const char* in_function, Call in_call);
    void CreateDataRetrievers(DruneQueryExecutionContext& io_context);
    // fetchN into the buffer, re-executing once when the connection failed
    // before any row was read.
    void FetchWithConnRetry(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext& io_context);
    void FetchBatch(DruneRowSetBuffer& io_buffer);

    Support::AutoPtr<DruneHiveCxnPool::HS1CxnWrapper> m_backendCxn;
};

} // namespace Drune
} // namespace Tavro
