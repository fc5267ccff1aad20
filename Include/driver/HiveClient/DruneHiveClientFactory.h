// The per-connection source of backend clients: the client class follows
// the server type, and every client of the connection shares the factory's
// connection pool and, for HiveServer2, its session manager. Both are made
// on first use.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <vector>

namespace Tavro {
namespace Support {
class ICredentials;
class ILogger;
class IMessageSource;
class IWarningListener;
} // namespace Support

namespace Drune {

class DruneCurrentDatabaseManager;
class DruneHiveCxnPool;
class DruneSSPropertyManager;
class DruneSessionManager;
class DruneSettings;
class IDruneHiveClient;

class DruneHiveClientFactory
{
public:
    // Creates nothing; all references outlive the factory.
    DruneHiveClientFactory(DruneSettings& in_settings, Support::ILogger& in_log,
                           Support::IWarningListener& in_warningListener, Support::ICredentials& in_credentials,
                           DruneCurrentDatabaseManager& in_currentDatabaseManager,
                           Support::IMessageSource* in_messageSource,
                           std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers);

    // The session manager goes first, then the pool; clients made here must
    // be gone before.
    virtual ~DruneHiveClientFactory();

    DruneHiveClientFactory(const DruneHiveClientFactory&) = delete;
    DruneHiveClientFactory& operator=(const DruneHiveClientFactory&) = delete;

    // in_statementListener is null for connection-level calls.
    virtual Support::AutoPtr<IDruneHiveClient> CreateClient(Support::IWarningListener* in_statementListener);

    // Never null: built on first use (the session manager refuses settings
    // the session cannot start with).
    DruneHiveCxnPool* GetBackendCxnPool();
    DruneSessionManager* GetSessionManager();

    // Null when not built yet; they build nothing, so that closing a
    // connection whose connect failed neither throws nor calls the server.
    DruneHiveCxnPool* FindBackendCxnPool();
    DruneSessionManager* FindSessionManager();

    // Ends the session held on an idle HiveServer2 connection (server type
    // 2 only), then closes every idle connection.
    void ResetBackendConnections();

    void UpdateHS2BackendCxnsSocketTimeout();

protected:
    // The pool the factory keeps; tests give one over connections of their
    // own.
    virtual DruneHiveCxnPool* CreateBackendCxnPool();

    DruneSettings& m_settings;
    Support::ILogger& m_log;
    Support::ICredentials& m_credentials;
    DruneCurrentDatabaseManager& m_currentDatabaseManager;

private:
    Support::IWarningListener& m_warningListener;
    Support::AutoPtr<DruneHiveCxnPool> m_backendCxnPool;
    Support::AutoPtr<DruneSessionManager> m_sessionManager;
    Support::CriticalSection m_lock;
    Support::IMessageSource* m_messageSource;
    std::vector<DruneSSPropertyManager*>& m_serverSidePropertyManagers;
};

} // namespace Drune
} // namespace Tavro
