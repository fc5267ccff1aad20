// The backend client of a HiveServer2 server: every call goes over one
// pooled connection, taken at the first call and given back when the client
// dies, within the connection's one server session.
#pragma once

#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/IDruneHiveClient.h"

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

    DruneQueryExecutionContext* CreateQueryExecutionContext(const std::string& in_query,
                                                            const std::atomic<bool>& in_cancelFlag,
                                                            bool in_isExecuteOnly, const DruneStatement* in_statement,
                                                            _DruneResultSetSchema* in_schema,
                                                            const std::string* in_untranslatedQuery) override;

    // Runs a statement whose results are not read, synchronously, and
    // closes its operation.
    void Execute(DruneQueryExecutionContext& in_context) override;

    // GetInfo of CLI_SERVER_NAME and CLI_DBMS_VER; empty when the server
    // answers with an error status or the connection fails.
    std::string GetServerName() override;
    std::string GetServerVersion() override;

    // Opening the connection and, when needed, the session is the test.
    void TestConnection() override;

protected:
    DruneTCLIServiceIf& GetBackendCxn();

private:
    std::string GetInfo(apache::hive::service::cli::thrift::TGetInfoType::type in_type);

    Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> m_backendCxn;
    DruneSessionManager& m_sessionManager;
    std::vector<DruneSSPropertyManager*>& m_serverSidePropertyManagers;
};

} // namespace Drune
} // namespace Tavro
