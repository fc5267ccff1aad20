// The backend client of a HiveServer2 server: every call goes over one
// pooled connection, taken at the first call and given back when the client
// dies, within the connection's one server session. Used at once by the
// statement's thread, the fetch thread, the heartbeat thread and a
// cancelling thread: it locks only its schema cache and the replacement of
// its connection against heartbeats.
#pragma once

#include "driver/HiveClient/DruneAutoCloseTOperationHandle.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneInterruptibleWait.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/DataEngine/DruneCatalogMetadataCache.h"
#include "driver/DataEngine/DruneTableDescription.h"

#include "DSI/DSIResultSetColumns.h"
#include "Support/CriticalSection.h"
#include "Support/Exceptions/InternalErrors.h"
#include "ThriftExtension/TEConnectFailure.h"

#include <thrift-generated/TCLIService_types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace Drune {

class DruneAutoCloseTOperationHandle;
class DruneHS2AutoQueryExecutionContext;
template <typename Resp>
class DruneHS2AutoQueryExecutionContextPKFK;
class DruneSSPropertyManager;
class DruneSessionManager;

// The clock and the pause of the polling loop: monotonic, so that a change
// of the wall clock never cancels a query early or late. Tests give the
// client one of their own.
class DruneExecutionClock
{
public:
    virtual ~DruneExecutionClock();
    virtual std::chrono::steady_clock::time_point Now();
    virtual void SleepMilliseconds(uint32_t in_milliseconds);

    // The process-wide real clock.
    static DruneExecutionClock& Real();
};

// The kinds of internal requests whose result-set metadata a client caches
// once: one slot each.
enum DruneSchemaCacheSlot
{
    DRUNE_SCHEMA_SLOT_DESC_TABLE = 1,
    DRUNE_SCHEMA_SLOT_GET_COLUMNS = 2,
    DRUNE_SCHEMA_SLOT_GET_CATALOGS_SCHEMAS = 3,
    DRUNE_SCHEMA_SLOT_GET_TABLES = 4,
    DRUNE_SCHEMA_SLOT_SERVER_PROPERTY = 5,
    DRUNE_SCHEMA_SLOT_GET_FUNCTIONS = 6,
    DRUNE_SCHEMA_SLOT_SCHEMA_NAMES_QUERY = 7,
    DRUNE_SCHEMA_SLOT_TABLES_API = 8,
    DRUNE_SCHEMA_SLOT_SHOW_TABLES = 9,
    DRUNE_SCHEMA_SLOT_SYS_ENV_TABLE = 10,
    DRUNE_SCHEMA_SLOT_COUNT
};

class DruneTCLIServiceClient : public IDruneHiveClient, public IDruneOperationCloser
{
public:
    // Opens nothing; in_statementListener may be null.
    DruneTCLIServiceClient(Support::ILogger& in_log, DruneSettings& in_settings,
                           Support::IWarningListener& in_connectionListener,
                           Support::IWarningListener* in_statementListener, DruneHiveCxnPool& in_pool,
                           DruneSessionManager& in_sessionManager,
                           std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers);

    // Gives the connection back to the pool.
    ~DruneTCLIServiceClient() override;

    // Sends CancelOperation for the context's operation over a connection of
    // its own from the pool, given back also when the call fails.
    void AsyncCancelQuery(DruneQueryExecutionContext& in_context) override;

    void Connect() override;

    void BindStatement(const DruneStatement* in_statement, const std::atomic<bool>* in_cancelFlag) override;
    void InterruptWait() override;

    DruneQueryExecutionContext* CreateQueryExecutionContext(const std::string& in_query,
                                                            const std::atomic<bool>& in_cancelFlag,
                                                            bool in_isExecuteOnly, const DruneStatement* in_statement,
                                                            _DruneResultSetSchema* in_schema,
                                                            const std::string* in_untranslatedQuery) override;

    // Runs the statement within the session: asynchronously with polling or
    // with direct results, under the client's time-out, with one reconnect,
    // one new session for an invalid one and one fallback to the
    // untranslated text; then reads the schema. The context closes its
    // operation when it ends.
    void Execute(DruneQueryExecutionContext& in_context) override;

    DSI::IColumns* GetResultSetSchema(DruneQueryExecutionContext& io_context) override;
    void KeepResultColumns(DruneQueryExecutionContext& io_context) noexcept override;
    bool GetResultSetSchemaWithLimitZeroQuery(DruneQueryExecutionContext& io_context) override;

    // Builds the owned columns from the server's metadata and makes them
    // current; nothing when the record has owned columns.
    void GetResultSetSchemaInternal(DruneHS2AutoQueryExecutionContext& io_context);

    // The execution's metadata reply, fetched once; owned by the context.
    // "DruneQueryNotExecutedError" before execution.
    apache::hive::service::cli::thrift::TGetResultSetMetadataResp*
    GetHiveResultSetSchema(DruneHS2AutoQueryExecutionContext& io_context);

    // From the direct results when they carry it, else from the server (one
    // reconnect on a lost transport) within the bound of in_context (null:
    // the catalog request in progress, if any); true for a success status.
    bool GetHiveResultSetSchemaWithProtocolShortCut(
        apache::hive::service::cli::thrift::TGetResultSetMetadataReq& in_request,
        apache::hive::service::cli::thrift::TGetResultSetMetadataResp& out_response,
        apache::hive::service::cli::thrift::TSparkDirectResults* in_direct,
        const DruneHS2AutoQueryExecutionContext* in_context);
    // Whether an executed statement's first page is asked for with its
    // columns; not when the server gave direct results, the statement has
    // no result, its rows are read by other means or not from their start.
    bool IsFirstPageAskedWithColumns(const DruneHS2AutoQueryExecutionContext& in_context) const;
    // Asks for the columns and the first page together where the statement
    // and the connection allow; the page is then the context's first page.
    // False, with out_response as it was, when the columns are still to be
    // asked alone.
    bool AskColumnsWithFirstPage(DruneHS2AutoQueryExecutionContext& io_context,
                                 apache::hive::service::cli::thrift::TGetResultSetMetadataResp& out_response);

    // The cached column descriptions of a kind of internal request, fetched
    // on first use; empty when the server refused.
    std::vector<apache::hive::service::cli::thrift::TColumnDesc>&
    RetrieveAndCacheResultSetMetadata(const apache::hive::service::cli::thrift::TOperationHandle& in_handle,
                                      DruneSchemaCacheSlot in_slot,
                                      apache::hive::service::cli::thrift::TSparkDirectResults* in_direct);

    // The columns of a metadata reply, at debug level.
    void LogHiveResultSetSchema(const apache::hive::service::cli::thrift::TTableSchema& in_schema);

    // Records what the direct results of a reply carry.
    template <typename Resp>
    void CheckDirectResults(DruneHS2AutoQueryExecutionContext& io_context, Resp& io_response);

    // Raises the cancel of a cancelled statement, cancelling the operation
    // first when the cancel is not sent apart. in_handle may be null.
    void CheckCancel(const DruneHS2AutoQueryExecutionContext& in_context,
                     const apache::hive::service::cli::thrift::TOperationHandle* in_handle);

    // Replaces the polling loop's clock; not owned.
    void SetExecutionClock(DruneExecutionClock& in_clock) { m_clock = &in_clock; }

    // GetInfo of CLI_SERVER_NAME and CLI_DBMS_VER (for Livy the version
    // query); empty when the server answers with an error status, 08S01
    // "DruneConnFailedWithError" when the connection fails.
    std::string GetServerName() override;
    std::string GetServerVersion() override;

    // Opening the connection and, when needed, the session is the test.
    void TestConnection() override;

    // Under the reconnect lock, the pool replaces the client's connection.
    // AutoReconnect off: "DruneAutoReconnectNotAllowedError".
    void Reconnect(apache::thrift::transport::TTransportException& in_cause, bool in_forceDiscovery) override;

    // CloseOperation over the client's connection, bounded by the query
    // time-out (0: the socket time-out alone) and ended by SQLCancel; a close
    // cut short gives the connection back to wait for its late reply, and
    // leaves the operation to the session's close if the server never got it.
    void CloseWithinBounds(apache::hive::service::cli::thrift::TOperationHandle in_handle,
                           unsigned in_queryTimeout) noexcept override;

    // Gives the statement's connection back to the pool: an ODBC connection
    // holds as many server connections as it has statements at the server.
    void ExecutionEnded() noexcept override;

    // CancelOperation over the client's connection, given a fraction of a
    // second: a cancel cut short discards the connection. Never throws.
    void CancelOperation(const apache::hive::service::cli::thrift::TOperationHandle& in_handle);

    // GetOperationStatus: true while the operation is alive and finished.
    // It runs on the driver's one heartbeat thread, which serves every
    // connection: so it goes over a connection of its own (never the one a
    // statement's thread may be using), holds no lock of the client across
    // the call, and its wait, the connect included, is bounded by the socket
    // time-out and by the heartbeat interval. Never throws.
    bool SendFetchHeartbeat(apache::hive::service::cli::thrift::TOperationHandle& in_handle);

    // The held connection, taken from the pool at first use. A statement's
    // client opening one between calls does so as a call: SQLCancel ends it
    // (HY008).
    DruneTCLIServiceIf& GetBackendCxn();

    // The session's handle for a call over the held connection. A session
    // opened now goes over a connection of its own when this is a
    // statement's client, whose calls SQLCancel or a time-out may cut short.
    apache::hive::service::cli::thrift::TSessionHandle& Session();
    // Replaces the session io_handle names, which the server no longer
    // knows; when this call replaced it, the statement is told what went
    // with it (a warning).
    void ReopenSession(apache::hive::service::cli::thrift::TSessionHandle& io_handle);
    // The warning that the server lost the session named (hex) and a new
    // one replaced it.
    void PostSessionReopenedWarning(const std::string& in_lostSession);

    // A page the server refused because it no longer knows the operation
    // (or, once rows were delivered, its session): the fetch fails 08S01
    // naming what was lost.
    void NoteLostResult(DruneRowSetBuffer& io_buffer, const DruneHS2AutoQueryExecutionContext& in_context,
                        bool in_hasDeliveredRows);
    bool IsStatementClient() const { return nullptr != m_boundCancelFlag; }

    apache::hive::service::cli::thrift::TProtocolVersion::type GetProtocolVersion() const { return m_protocolVersion; }
    bool IsColumnarResult() const { return m_isColumnarResult; }

    bool FetchNext(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext& io_context) override;
    void BeginPrepare(bool in_isForLaterExecution) override;
    void BeginExecution() override;
    void ThrowOnFetchFailure(DruneRowSetBuffer& in_buffer) override;
    std::string GetServerSideProperty(const std::string& in_name) override;

    // Cells are read in place: no row is split, and columnar pages carry
    // the null bitmaps whose cursor the result set moves.
    // The direct results of the execution carry the only row set: the
    // operation is closed, or a Spark server says no more rows follow.
    bool IsResultHeldWhole(DruneQueryExecutionContext& in_context) override;

    bool IsRowParsingRequired() override { return false; }
    bool IsNullCellInfosRequired() override { return m_isColumnarResult; }
    // Nothing for a query's rows; the system table's split of "key=value"
    // rows comes with that table and is refused until then.
    void ParseCurrentRow(DruneQueryExecutionContext& io_context) override;

    // A fetch request for another operation than a context's: a page of
    // RowsFetchedPerBlock rows (and MaxBytesPerFetchRequest bytes with
    // Arrow), FETCH_NEXT.
    void InitializeFetchResultsReq(apache::hive::service::cli::thrift::TFetchResultsReq& out_request,
                                   const apache::hive::service::cli::thrift::TOperationHandle& in_handle);

    // One page from the server or from result files. io_context and
    // io_directResults may be null (catalog and internal reads); with
    // in_checkStatus a failure status throws.
    void FetchNRowsInternal(DruneRowSetBuffer& io_buffer,
                            apache::hive::service::cli::thrift::TFetchResultsReq& io_request, bool in_checkStatus,
                            DruneHS2AutoQueryExecutionContext* io_context,
                            apache::hive::service::cli::thrift::TSparkDirectResults* io_directResults,
                            bool in_updateOffset);

    // Every value of the requested columns of an operation's result, as
    // text, appended in row order to the output lists; in_context and
    // in_directResults may be null.
    void FetchEntireStringColumns(const DruneAutoCloseTOperationHandle& in_operation,
                                  const std::vector<unsigned>& in_columns, unsigned in_maxRows,
                                  std::vector<std::vector<std::string>*>& io_outputs,
                                  const std::vector<apache::hive::service::cli::thrift::TColumnDesc>* in_schema,
                                  DruneHS2AutoQueryExecutionContext* in_context,
                                  apache::hive::service::cli::thrift::TSparkDirectResults* in_directResults);
    void FetchEntireStringColumn(const DruneAutoCloseTOperationHandle& in_operation, unsigned in_column,
                                 unsigned in_maxRows, std::vector<std::string>& io_output,
                                 const std::vector<apache::hive::service::cli::thrift::TColumnDesc>* in_schema,
                                 DruneHS2AutoQueryExecutionContext* in_context,
                                 apache::hive::service::cli::thrift::TSparkDirectResults* in_directResults);

    // The version a Livy server reports through "select version()";
    // "2.4.4" with a warning when the query fails.
    std::string GetServerVersionViaVersionQuery();

    // The server closed the operation with its direct results: the handle
    // no longer closes it.
    void CheckCloseOpDirectResult(apache::hive::service::cli::thrift::TSparkDirectResults& in_directResults,
                                  DruneAutoCloseTOperationHandle& io_handle);

    // The current-row record of an executed context, typed by its reported
    // columns; nothing when it is prepared already.
    // Drops what an earlier execution learned of the result's columns (and
    // the retrievers made for them), so that this one reads them again.
    static void ForgetResultSchema(DruneHS2AutoQueryExecutionContext& io_context);
    void PrepareExecutionContextAfterExection(DruneHS2AutoQueryExecutionContext& io_context);

    // The metadata reply the preparers and retrievers are built from, also
    // for the system environment query, whose reply GetHiveResultSetSchema
    // fills without returning it.
    apache::hive::service::cli::thrift::TGetResultSetMetadataResp&
    ReadableResultSetSchema(DruneHS2AutoQueryExecutionContext& io_context);

    // One value retriever per result column into the context's list, by
    // the columnar or the row-based matrix.
    void CreateColumnarDataRetrievers(DruneHS2AutoQueryExecutionContext& io_context);
    void CreateRowBasedDataRetrievers(DruneHS2AutoQueryExecutionContext& io_context);

    // One preparer per result column into the buffer's list.
    void CreateColumnarResultColumnPreparers(DruneRowSetBuffer& io_buffer,
                                             DruneHS2AutoQueryExecutionContext& io_context);

    // The catalog, column, key and system-environment operations of the
    // interface.
#define DRUNE_CLIENT_OPERATION(returnType, name, parameters) returnType name parameters override;
#include "driver/HiveClient/DruneHiveClientPendingOperations.def"
#undef DRUNE_CLIENT_OPERATION

    // One attempt of each catalog request form; the status of the call goes
    // into io_status, which the front end judges after its recovery.
    void GetCatalogsInternal(apache::hive::service::cli::thrift::TStatus& io_status,
                             std::vector<std::string>& out_catalogs);
    void GetSchemaNamesWithAPI(const std::string& in_catalog, apache::hive::service::cli::thrift::TStatus& io_status,
                               std::vector<std::string>& out_schemas);
    void GetTablesWithGetTablesAPICall(const std::string& in_catalog, const std::string& in_schema,
                                       apache::hive::service::cli::thrift::TStatus& io_status,
                                       std::vector<DruneTableDescription>& out_tables,
                                       std::vector<DruneTableDescription>& out_localTemporaryTables,
                                       std::vector<DruneTableDescription>& out_globalTemporaryTables);
    void GetSchemaNamesInternal(const std::string& in_catalog, const std::string& in_currentCatalog,
                                apache::hive::service::cli::thrift::TStatus& io_status,
                                std::vector<std::string>& out_schemas);
    void GetTablesInternal(const std::string& in_catalog, const std::string& in_currentCatalog,
                           const std::string& in_schema, apache::hive::service::cli::thrift::TStatus& io_status,
                           std::vector<DruneTableDescription>& out_tables,
                           std::vector<DruneTableDescription>& out_localTemporaryTables,
                           std::vector<DruneTableDescription>& out_globalTemporaryTables);
    void GetSchemaNamesWithQuery(const std::string& in_catalog, const std::string& in_currentCatalog,
                                 apache::hive::service::cli::thrift::TStatus& io_status,
                                 std::vector<std::string>& out_schemas);
    void GetTablesWithQuery(const std::string& in_catalog, const std::string& in_currentCatalog,
                            const std::string& in_schema, apache::hive::service::cli::thrift::TStatus& io_status,
                            std::vector<DruneTableDescription>& out_tables,
                            std::vector<DruneTableDescription>& out_localTemporaryTables,
                            std::vector<DruneTableDescription>& out_globalTemporaryTables);

    // The names of a SHOW TABLES or SHOW VIEWS result, split by the
    // ShowTablesTableNameColIdx and ShowTablesIsTempTableColIdx columns.
    void FetchShowTablesOrViewsResults(const apache::hive::service::cli::thrift::TOperationHandle& in_operation,
                                       unsigned in_maxRows, std::vector<std::string>& out_regular,
                                       std::vector<std::string>& out_temporary,
                                       std::vector<std::string>& out_globalTemporary,
                                       DruneHS2AutoQueryExecutionContext& io_context, bool in_isTables);

    void GetTableSchemaWithDescQuery(const std::string& in_catalog, const std::string& in_currentCatalog,
                                     const std::string& in_schema, const std::string& in_table,
                                     DSI::DSIResultSetColumns& out_columns, DruneColumnRemarkMap* io_remarks);
    void GetTableSchemaWithGetColumnsAPICall(const Support::tavro_wstring& in_catalog,
                                             const Support::tavro_wstring& in_schema,
                                             const Support::tavro_wstring& in_table,
                                             const Support::tavro_wstring& in_column,
                                             DSI::DSIResultSetColumns& out_columns, DruneColumnRemarkMap* io_remarks);
    void FetchTableSchemaResult(const std::string& in_catalog,
                                apache::hive::service::cli::thrift::TGetColumnsResp& io_reply,
                                DSI::DSIResultSetColumns& out_columns, DruneColumnRemarkMap* io_remarks);

    // The rows of the current sub-page of a GetTables result into the
    // cache, by the client's result layout.
    void CacheTablesMetadata(const std::string& in_catalog, const DruneRowSetBuffer& in_buffer,
                             DruneCatalogMetadataCache& io_cache);
    void CacheColumnarTablesMetadata(const std::string& in_catalog, const DruneRowSetBuffer& in_buffer,
                                     DruneCatalogMetadataCache& io_cache);
    void CacheRowBasedTablesMetadata(const std::string& in_catalog, const DruneRowSetBuffer& in_buffer,
                                     DruneCatalogMetadataCache& io_cache);

    // A key request's reply made into a context ready for fetching, after
    // the wait for an asynchronous operation.
    template <typename Resp>
    void InitializeExecutionContextForPrimaryKeysForeignKeys(DruneHS2AutoQueryExecutionContextPKFK<Resp>& io_context,
                                                             DSI::IColumns& in_outputColumns,
                                                             const std::string& in_apiName, bool in_runAsync);

    // The synthetic catalog "SPARK" on a server with catalogs of its own:
    // "TEServerSupportsCatalogButSyntheticCatalogUsedError".
    void ThrowIfSyntheticCatalog(const std::string& in_catalog, const std::string& in_operation,
                                 const std::string& in_kind);
    void ThrowIfSyntheticCatalogUsedWithApiCall(const std::string& in_catalog, const std::string& in_apiName);
    void ThrowIfMetadataExpectedFromSyntheticCatalogForMetadataQuery(const std::string& in_catalog,
                                                                     const std::string& in_queryText);
    void ThrowIfNotCurrentCatalogForMetadataQuery(const std::string& in_catalog, const std::string& in_currentCatalog);

private:
    // Where and how the connection is made, for naming a failed connect's cause.
    ThriftExtension::TEConnectAttempt ConnectAttempt() const;

    // The column descriptions of an internal query's result, from its own
    // metadata reply: that reply also says whether the pages come
    // LZ4-compressed, which a cached column list would not tell.
    const std::vector<apache::hive::service::cli::thrift::TColumnDesc>&
    QueryResultSchema(DruneHS2AutoQueryExecutionContext& io_context);

    // Logs the lost transport of a catalog request and replaces the
    // connection (reconnect flag set).
    void ReconnectAfterLostTransport(apache::thrift::transport::TTransportException& in_cause, const char* in_function);

    // The recovery every catalog request shares: one reconnect for a lost
    // transport, one new session for a forgotten one, then the status of the
    // last attempt judged under in_operation; failures mapped with
    // in_unknownKey (and in_unknownText when given).
    void RunCatalogRequest(const char* in_logFunction, const char* in_operation, const char* in_unknownKey,
                           const char* in_unknownText,
                           const std::function<void(apache::hive::service::cli::thrift::TStatus&)>& in_attempt);

    // The status of a GetCatalogs or GetSchemas reply, and on success the
    // names of its first column; the operation is closed at the end.
    template <typename Resp>
    void ReadNameList(Resp& io_reply, apache::hive::service::cli::thrift::TStatus& io_status,
                      std::vector<std::string>& out_names);

    // Sends a key request with its recovery into the context's reply.
    template <typename Req, typename Resp, typename Send>
    void SendKeyRequest(Req& io_request, DruneHS2AutoQueryExecutionContextPKFK<Resp>& io_context,
                        const char* in_apiName, Send in_send);

    // One page with recovery: failures go into the buffer.
    void FetchNRowsWithConnRetry(DruneRowSetBuffer& io_buffer, DruneHS2AutoQueryExecutionContext& io_context);
    // Called inside a catch handler: the failure being handled goes into the
    // buffer, for the reading thread to raise.
    void RecordFetchFailure(DruneRowSetBuffer& io_buffer);
    // A page that does not start where the driver stands, from a server
    // whose offsets were trusted: fetched again from a known position, or
    // an error in the buffer when that cannot be done.
    void MendMisplacedPage(DruneRowSetBuffer& io_buffer, DruneHS2AutoQueryExecutionContext& io_context);
    // An empty page that the server's trusted offsets place past the
    // driver's next row: not the end, but a page further on.
    bool IsEmptyPageAhead(const DruneRowSetBuffer& in_buffer,
                          const DruneHS2AutoQueryExecutionContext& in_context) const;
    // A FETCH_NEXT step of a resume answered, by the server's trusted
    // offset, with a page further on than the one it expected.
    bool IsStepAnsweredFurtherOn(const apache::hive::service::cli::thrift::TFetchResultsReq& in_request,
                                 bool in_expectedKnown, int64_t in_expectedStart, int64_t in_replyStart) const;
    // The statement again, when its first fetch found the connection or the
    // session gone.
    void ReexecuteForFetch(DruneHS2AutoQueryExecutionContext& io_context);
    void FetchFromServer(DruneRowSetBuffer& io_buffer, apache::hive::service::cli::thrift::TFetchResultsReq& io_request,
                         bool in_checkStatus, DruneHS2AutoQueryExecutionContext* io_context,
                         apache::hive::service::cli::thrift::TSparkDirectResults* io_directResults);
    // Spark protocols: empty pages that say more rows follow are fetched
    // past, until the statement is cancelled.
    void SkipEmptyPages(DruneRowSetBuffer& io_buffer, apache::hive::service::cli::thrift::TFetchResultsReq& io_request,
                        DruneHS2AutoQueryExecutionContext* io_context,
                        apache::hive::service::cli::thrift::TSparkDirectResults* io_directResults);
    static int64_t LinkRowsOf(const DruneRowSetBuffer& in_buffer);
    // The page's row count and whether the server has more rows.
    void GetRowSetInformation(DruneRowSetBuffer& io_buffer, DruneHS2AutoQueryExecutionContext* io_context,
                              apache::hive::service::cli::thrift::TSparkDirectResults* io_directResults);
    // The orientation that resumes; true when none can be used (the
    // buffer's status then says so).
    bool SetFetchFirstOrFetchPrior(apache::hive::service::cli::thrift::TFetchResultsReq& io_request,
                                   DruneRowSetBuffer& io_buffer, bool in_firstRowSetNotConsumed);
    // True when the buffer holds the page with the next needed row.
    bool ContinueFetchAfterReconnectOrAPIRetry(DruneRowSetBuffer& io_buffer,
                                               DruneHS2AutoQueryExecutionContext& io_context);
    // While a resume moves on with FETCH_NEXT: the offset of the page it
    // expects, sent instead of the driver's next row; -1 otherwise.
    int64_t m_resumeStartRowOffset = -1;

    // The row-set form follows the session's protocol: a client made before
    // the session opened (the connection's own) learns it once a statement
    // ran.
    void RefreshProtocolVersion();

    // "select version()" or "SET name": the first cell of the result.
    std::string FirstCellOfQuery(const std::string& in_query, bool in_isVersionQuery);

    std::string GetInfo(apache::hive::service::cli::thrift::TGetInfoType::type in_type);

    void ExecuteWithConnRetry(DruneHS2AutoQueryExecutionContext& io_context);
    void ExecuteWithFallback(DruneHS2AutoQueryExecutionContext& io_context, bool in_reuseOperation);
    void ExecuteWithAsync(DruneHS2AutoQueryExecutionContext& io_context, bool in_reuseOperation);
    void PostRunAsyncProcessing(apache::hive::service::cli::thrift::TGetOperationStatusReq& in_request,
                                const apache::hive::service::cli::thrift::TGetOperationStatusResp& in_reply,
                                apache::hive::service::cli::thrift::TStatus& io_status,
                                DruneHS2AutoQueryExecutionContext& io_context, const std::string& in_operationName);
    void ReexecAfterReconnect(DruneHS2AutoQueryExecutionContext& io_context);
    void SetQueryTimeout(DruneHS2AutoQueryExecutionContext& io_context);
    void PollUntilFinal(DruneHS2AutoQueryExecutionContext& io_context);
    // Once the query time-out has passed: the operation is cancelled and
    // HYT00 raised.
    void ThrowIfPastQueryTimeout(const DruneHS2AutoQueryExecutionContext& in_context,
                                 const apache::hive::service::cli::thrift::TOperationHandle& in_handle);
    // The pause before the next poll: the poll interval, cut short where the
    // query time-out ends first.
    uint32_t PauseBeforePoll(const DruneHS2AutoQueryExecutionContext& in_context, uint32_t in_pollInterval);
    // After a time-out cut a call short: the context's operation is cancelled,
    // then closed, on a connection of its own (the one that waited is out of
    // step), within one second in all; a failure is logged, never raised.
    void CancelAndCloseAfterTimeout(const DruneHS2AutoQueryExecutionContext& in_context);

    // Runs in_calls on a connection taken from the pool, none of whose waits
    // (its connect included, when the pool opens one) outlasts in_deadline;
    // the connection goes back to the pool after, or is discarded when a call
    // failed and left it out of step. Failures propagate.
    void CallOnOwnCxn(std::chrono::steady_clock::time_point in_deadline,
                      const std::function<void(DruneTCLIServiceIf&)>& in_calls);

    // Runs in_call, one call on the connection, so that none of its waits
    // outlasts the context's query time-out when one is on: counted from the
    // start of the query for its execution and from the start of a catalog
    // request for its calls, from now for a page. A reply the
    // time-out cut off leaves the stream out of step, so the connection is
    // discarded, the operation cancelled and closed, and HYT00 raised; null or
    // no time-out just calls (a socket time-out still cancels and closes).
    // in_callName names the wait in the message.
    void CallWithinQueryTimeout(const DruneHS2AutoQueryExecutionContext* in_context, bool in_sinceQueryStart,
                                const char* in_callName, const std::function<void()>& in_call);
    // The same for a lambda, held by reference: its captures are not copied
    // to the heap on every server call.
    template <typename Call>
    void CallWithinQueryTimeout(const DruneHS2AutoQueryExecutionContext* in_context, bool in_sinceQueryStart,
                                const char* in_callName, const Call& in_call)
    {
        CallWithinQueryTimeout(in_context, in_sinceQueryStart, in_callName, std::function<void()>(std::cref(in_call)));
    }
    // Runs in_call so that a cancel ends it: InterruptWait shuts down the
    // socket the call waits on (one the call opens included) and the
    // connection is discarded; a cancel that came before the call, or while a
    // call that must not be cut off ran, is reported once its reply is in.
    // Either way the operation is cancelled and closed and HY008 raised.
    // in_context may be null (nothing to cancel: the call just runs).
    void CallInterruptibly(const DruneHS2AutoQueryExecutionContext* in_context, const std::function<void()>& in_call);
    // Takes the connection from the pool so that a cancel ends its opening.
    void OpenBackendCxnInterruptibly();
    // Whether the statement the context serves (or the catalog request in
    // progress) was cancelled; false for no context.
    bool IsCancelRequested(const DruneHS2AutoQueryExecutionContext* in_context) const;
    // For its life, a catalog request with every server call of it is bound
    // as a statement is: the bound statement's query time-out from its
    // start, and its cancel. Nested requests share the outer bound.
    class CatalogBound
    {
    public:
        explicit CatalogBound(DruneTCLIServiceClient& io_client);
        ~CatalogBound();
        CatalogBound(const CatalogBound&) = delete;
        CatalogBound& operator=(const CatalogBound&) = delete;

    private:
        DruneTCLIServiceClient& m_client;
        std::unique_ptr<DruneHS2AutoQueryExecutionContext> m_bound;
    };
    // The cancel flag the rows of a key request answer to: the bound
    // statement's, none for the connection's client.
    const std::atomic<bool>& KeyRowsCancelFlag() const;
    // The operation a catalog request opened, to be cancelled and closed
    // when its bound ends a later wait.
    void NoteCatalogOperation(const apache::hive::service::cli::thrift::TOperationHandle& in_handle);
    // Closes the operation of a refused statement at once.
    void CloseRefusedOperation(DruneHS2AutoQueryExecutionContext& io_context);
    // Closes the operation of an execution that ends in an error, a cancel
    // or a time-out, over the connection the client still holds (none is
    // opened for it); a failure is logged, never raised over the error.
    void CloseAbandonedOperation(DruneHS2AutoQueryExecutionContext& io_context) noexcept;
    // Makes the reply's handle readable for a cancel, and sends the cancel
    // that came before it.
    void PublishOperationHandle(DruneHS2AutoQueryExecutionContext& io_context);
    void RegisterFetchHeartbeat(DruneHS2AutoQueryExecutionContext& io_context,
                                const apache::hive::service::cli::thrift::TOperationHandle& in_handle);

    // The schema cache, one list per DruneSchemaCacheSlot (index 0 unused),
    // under m_metadataCacheLock.
    std::vector<apache::hive::service::cli::thrift::TColumnDesc> m_metadataCache[DRUNE_SCHEMA_SLOT_COUNT];
    DruneExecutionClock* m_clock;

    // The statement the client serves (null for a connection's client), and
    // the bound of the catalog request in progress.
    const DruneStatement* m_boundStatement = nullptr;
    // Between a prepare for a later execution and that execution.
    bool m_isPreparedForLaterExecution = false;
    // The session (hex) replaced meanwhile, until the execution tells it
    // again; empty when none.
    std::string m_sessionReplacedAtPrepare;
    const std::atomic<bool>* m_boundCancelFlag = nullptr;
    DruneHS2AutoQueryExecutionContext* m_catalogContext = nullptr;
    // The execution in progress, whose bound a connection opened for it takes.
    DruneHS2AutoQueryExecutionContext* m_executingContext = nullptr;
    // The call a cancel may end.
    DruneInterruptibleWait m_wait;
    // The statement's executions not yet ended.
    std::atomic<int> m_liveExecutions{0};

    Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> m_backendCxn;
    Support::CriticalSection m_metadataCacheLock;
    Support::CriticalSection m_reconnectLock;
    DruneSessionManager& m_sessionManager;
    std::vector<DruneSSPropertyManager*>& m_serverSidePropertyManagers;
    apache::hive::service::cli::thrift::TProtocolVersion::type m_protocolVersion;
    bool m_isColumnarResult;

    // The settings the columns of a result are made with.
    struct ColumnSettings
    {
        bool isServerSupportsCatalogs = false;
        bool useUnicodeSqlCharacterTypes = false;
        bool updatableColumns = false;
        int32_t defaultStringColumnLength = 0;
        int32_t binaryColumnLength = 0;
        int32_t odbcVersion = 0;
        int32_t hiveVersionClass = 0;
        int16_t decimalColumnScale = 0;

        bool operator==(const ColumnSettings& in_other) const;
    };
    ColumnSettings CurrentColumnSettings() const;

    // The names of the first in_described prepared columns, which name a
    // result's columns.
    static std::vector<Support::tavro_wstring> PreparedNames(DSI::IColumns& in_prepared, size_t in_described);

    // The columns of this statement's last result, with the descriptions,
    // settings and prepared names they were made of: a statement run again,
    // or another of the same columns, takes them instead of making them
    // anew.
    Support::AutoPtr<DSI::DSIResultSetColumns> m_keptColumns;
    std::vector<apache::hive::service::cli::thrift::TColumnDesc> m_keptDescriptions;
    ColumnSettings m_keptColumnSettings;
    bool m_isKeptNamedByPrepared = false;
    std::vector<Support::tavro_wstring> m_keptNames;
};

} // namespace Drune
} // namespace Tavro
