// The backend client of a HiveServer2 server: every call goes over one
// pooled connection, taken at the first call and given back when the client
// dies, within the connection's one server session. Used at once by the
// statement's thread, the fetch thread, the heartbeat thread and a
// cancelling thread: it locks only its schema cache and the replacement of
// its connection against heartbeats.
#pragma once

#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "Support/CriticalSection.h"
#include "Support/Exceptions/InternalErrors.h"

#include <thrift-generated/TCLIService_types.h>

namespace Tavro {
namespace Drune {

class DruneAutoCloseTOperationHandle;
class DruneHS2AutoQueryExecutionContext;
class DruneSSPropertyManager;
class DruneSessionManager;

class DruneTCLIServiceClient : public IDruneHiveClient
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

    DruneQueryExecutionContext* CreateQueryExecutionContext(const std::string& in_query,
                                                            const std::atomic<bool>& in_cancelFlag,
                                                            bool in_isExecuteOnly, const DruneStatement* in_statement,
                                                            _DruneResultSetSchema* in_schema,
                                                            const std::string* in_untranslatedQuery) override;

    // Runs a statement synchronously; the context closes its operation when
    // it ends.
    void Execute(DruneQueryExecutionContext& in_context) override;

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

    // CancelOperation over the client's connection; never throws.
    void CancelOperation(const apache::hive::service::cli::thrift::TOperationHandle& in_handle);

    // GetOperationStatus under the reconnect lock: true while the operation
    // is alive and finished. Never throws.
    bool SendFetchHeartbeat(apache::hive::service::cli::thrift::TOperationHandle& in_handle);

    // The held connection, taken from the pool at first use.
    DruneTCLIServiceIf& GetBackendCxn();

    apache::hive::service::cli::thrift::TProtocolVersion::type GetProtocolVersion() const
    {
        return m_protocolVersion;
    }
    bool IsColumnarResult() const { return m_isColumnarResult; }

    bool FetchNext(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext& io_context) override;
    void ThrowOnFetchFailure(DruneRowSetBuffer& in_buffer) override;
    std::string GetServerSideProperty(const std::string& in_name) override;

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

    // One preparer per result column into the buffer's list.
    void CreateColumnarResultColumnPreparers(DruneRowSetBuffer& io_buffer,
                                             DruneHS2AutoQueryExecutionContext& io_context);

#include "driver/HiveClient/DruneHiveClientOperationsNotBuilt.inc"

private:
    // One page with recovery: failures go into the buffer.
    void FetchNRowsWithConnRetry(DruneRowSetBuffer& io_buffer, DruneHS2AutoQueryExecutionContext& io_context);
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
    // "select version()" or "SET name": the first cell of the result.
    std::string FirstCellOfQuery(const std::string& in_query, bool in_isVersionQuery);

    std::string GetInfo(apache::hive::service::cli::thrift::TGetInfoType::type in_type);

    Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> m_backendCxn;
    Support::CriticalSection m_metadataCacheLock;
    Support::CriticalSection m_reconnectLock;
    DruneSessionManager& m_sessionManager;
    std::vector<DruneSSPropertyManager*>& m_serverSidePropertyManagers;
    apache::hive::service::cli::thrift::TProtocolVersion::type m_protocolVersion;
    bool m_isColumnarResult;
};

} // namespace Drune
} // namespace Tavro
