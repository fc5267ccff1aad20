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

    // GetInfo of CLI_SERVER_NAME and CLI_DBMS_VER; empty when the server
    // answers with an error status or the connection fails.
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

#include "driver/HiveClient/DruneHiveClientOperationsNotBuilt.inc"

private:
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
