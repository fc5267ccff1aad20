// The backend client of a HiveServer1 server: statements run with the
// server's execute call over a pooled HiveServer1 connection.
#pragma once

#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include <thrift-generated/ThriftHive.h>

#include "Support/Exceptions/InternalErrors.h"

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
    // The system-environment table's two text columns, which every
    // connection reads; other tables are described by the catalog code,
    // still to come.
    void GetTableSchema(DSI::DSIResultSetColumns& out_columns, const Support::tavro_wstring& in_catalog,
                        const std::string& in_currentCatalog, const Support::tavro_wstring& in_schema,
                        const Support::tavro_wstring& in_table, DruneColumnRemarkMap* io_remarks) override;
    // The lines need nothing more before they are read.
    void PrepareSysEnvResultBufferForDataRetrieval(DruneRowSetBuffer& io_buffer,
                                                   DruneQueryExecutionContext& io_context) override;

// The catalog operations are still to come: they raise the invalid-operation
// error; the three built above are left out.
_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wunused-parameter\"")
#define DRUNE_HS1_PENDING(returnType, name, parameters)                       \
    returnType name parameters override                                      \
    {                                                                         \
        TAVROTHROW_INVALID_OPR(::Tavro::Support::tavro_wstring(#name));       \
    }
#define DRUNE_HS1_BUILT(returnType, name, parameters)
#define DRUNE_HS1_AddSysEnvTableRowTorBuffer DRUNE_HS1_BUILT
#define DRUNE_HS1_PrepareSysEnvResultBufferForDataRetrieval DRUNE_HS1_BUILT
#define DRUNE_HS1_GetCatalogs DRUNE_HS1_PENDING
#define DRUNE_HS1_GetColumns DRUNE_HS1_PENDING
#define DRUNE_HS1_GetForeignKeys DRUNE_HS1_PENDING
#define DRUNE_HS1_GetFunctions DRUNE_HS1_PENDING
#define DRUNE_HS1_GetPrimaryKeys DRUNE_HS1_PENDING
#define DRUNE_HS1_GetSchemaNames DRUNE_HS1_PENDING
#define DRUNE_HS1_GetTables DRUNE_HS1_PENDING
#define DRUNE_HS1_GetTableSchema DRUNE_HS1_BUILT
#define DRUNE_CLIENT_OPERATION(returnType, name, parameters) DRUNE_HS1_##name(returnType, name, parameters)
#include "driver/HiveClient/DruneHiveClientPendingOperations.def"
#undef DRUNE_CLIENT_OPERATION
#undef DRUNE_HS1_PENDING
#undef DRUNE_HS1_BUILT
_Pragma("GCC diagnostic pop")

    // The columns getSchema reported; a statement not yet run is run to
    // learn them.
    DSI::IColumns* GetResultSetSchema(DruneQueryExecutionContext& io_context) override;
    // HiveServer1 statements are described by running them: never.
    bool GetResultSetSchemaWithLimitZeroQuery(DruneQueryExecutionContext&) override { return false; }

private:
    Apache::Hadoop::Hive::ThriftHiveIf& GetBackendCxn();

    void ExecuteWithConnRetry(DruneHS1AutoQueryExecutionContext& io_context);
    void ExecuteWithFallback(DruneHS1AutoQueryExecutionContext& io_context);
    bool IsFallbackDue(const DruneHS1AutoQueryExecutionContext& in_context,
                       const Apache::Hadoop::Hive::HiveServerException& in_refusal) const;
    void ReadResultSchema(DruneHS1AutoQueryExecutionContext& io_context);
    void CreateDataRetrievers(DruneQueryExecutionContext& io_context);
    // fetchN into the buffer, re-executing once when the connection failed
    // before any row was read.
    void FetchWithConnRetry(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext& io_context);
    void FetchBatch(DruneRowSetBuffer& io_buffer);

    Support::AutoPtr<DruneHiveCxnPool::HS1CxnWrapper> m_backendCxn;
};

} // namespace Drune
} // namespace Tavro
