// The catalog and database the driver believes current on the server, for
// one connection: set when a session opens or a recognised USE statement
// runs, read by every component that builds server SQL.
#pragma once

#include "driver/HiveClient/DruneThriftHiveFwd.h"
#include "Support/CriticalSection.h"

#include <thrift-generated/TCLIService_types.h>
#include "Support/CriticalSection.h"

#include <string>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneConnection;
class DruneSettings;
class DruneTCLIServiceIf;

class DruneCurrentDatabaseManager
{
public:
    // Starts with the synthetic catalog and the default database.
    DruneCurrentDatabaseManager(Support::ILogger& in_log, DruneSettings& in_settings, DruneConnection& in_connection);

    DruneCurrentDatabaseManager(const DruneCurrentDatabaseManager&) = delete;
    DruneCurrentDatabaseManager& operator=(const DruneCurrentDatabaseManager&) = delete;

    // HiveServer1: runs a USE statement naming a database on the client and
    // records the name, followed by the server's clean call on Hive 0.8 and
    // later unless the cleanup is disabled. Any other statement is declined
    // (false) and nothing is sent.
    bool ExecuteDatabaseOrCatalogSettingStatement(const std::string& in_statement,
                                                  Apache::Hadoop::Hive::ThriftHiveIf& in_client);

    // HiveServer2: runs a USE statement naming a database ("use name") or a
    // catalog ("use CATALOG name"; a backquoted name has its doubled inner
    // backquotes undone) in the session, checks its status, records the
    // name and closes the operation. Any other statement is declined
    // (false) and nothing is sent. No lock is held across the server call.
    bool ExecuteDatabaseOrCatalogSettingStatement(
        const std::string& in_statement, DruneTCLIServiceIf& in_cxn,
        const apache::hive::service::cli::thrift::TSessionHandle& in_sessionHandle);

    // Records the catalog. A server without catalogs only has the synthetic
    // one; a change of catalog resets the database to "default" and asks
    // the next session for the new catalog.
    void SetCurrentCatalog(const std::string& in_name);

    // Records the database, and tells the session manager to ask for it in
    // the next session it opens.
    void SetCurrentDatabase(const std::string& in_name);

    // Copies taken under the lock.
    std::string GetCurrentCatalog();
    std::string GetCurrentDatabase();

private:
    Support::ILogger& m_log;
    DruneSettings& m_settings;
    DruneConnection& m_connection;
    std::string m_currentCatalog;
    std::string m_currentDatabase;
    Support::CriticalSection m_currentDatabaseCriticalSection;
};

} // namespace Drune
} // namespace Tavro
