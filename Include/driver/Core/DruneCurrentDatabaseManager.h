// The catalog and database the driver believes current on the server, for
// one connection: set when a session opens or a recognised USE statement
// runs, read by every component that builds server SQL.
#pragma once

#include "driver/HiveClient/DruneThriftHiveFwd.h"
#include "Support/CriticalSection.h"

#include <thrift-generated/TCLIService_types.h>

#include <atomic>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneConnection;
class DruneSettings;
class DruneTCLIServiceIf;
class IDruneHiveClient;

// What the recogniser makes of a statement.
struct DruneDatabaseOrCatalogStatement
{
    bool isRecognised = false;
    // The database or catalog the statement sets, quotes removed.
    std::string name;
    // USE name: the statement sets the database.
    bool isDatabase = false;
    // SET ruvuziroze.catalog=name.
    bool isCatalogProperty = false;
};

// USE name, USE CATALOG name and the catalog property assignment, by
// token; every other statement is not recognised. It reads no more than
// the first three tokens, so a long statement is declined at once.
DruneDatabaseOrCatalogStatement ParseDatabaseOrCatalogSettingStatement(const std::string& in_statement);

class DruneCurrentDatabaseManager
{
public:
    // Starts with the synthetic catalog and the default database.
    DruneCurrentDatabaseManager(Support::ILogger& in_log, DruneSettings& in_settings, DruneConnection& in_connection);

    DruneCurrentDatabaseManager(const DruneCurrentDatabaseManager&) = delete;
    DruneCurrentDatabaseManager& operator=(const DruneCurrentDatabaseManager&) = delete;

    // The execute forms answer true when the statement was one of the
    // recognised kinds and has been run and recorded (the caller must not
    // run it again), false when nothing was sent. No lock of this manager
    // is held across a server call: the session manager takes its own lock
    // before it asks this one for names.

    // HiveServer1: runs a USE statement naming a database on the client and
    // records the name, followed by the server's clean call on Hive 0.8 and
    // later unless the cleanup is disabled. Any other statement is declined.
    bool ExecuteDatabaseOrCatalogSettingStatement(const std::string& in_statement,
                                                  Apache::Hadoop::Hive::ThriftHiveIf& in_client);

    // HiveServer2 over an open session. The operation the server returns
    // is closed, also when its status reports a failure.
    bool ExecuteDatabaseOrCatalogSettingStatement(const std::string& in_statement, DruneTCLIServiceIf& in_service,
                                                  apache::hive::service::cli::thrift::TSessionHandle& in_session);

    // Through a backend client, whose execution reads the caller's cancel
    // flag while it runs.
    bool ExecuteDatabaseOrCatalogSettingStatement(const std::string& in_statement, IDruneHiveClient& in_client,
                                                  const std::atomic<bool>& in_cancelFlag);

    // Whether this connection handles the statement: catalog statements
    // only on servers with catalogs, the property form only where the
    // server takes it. An empty catalog name raises unless allowed.
    bool ParseStatement(const std::string& in_statement, std::string& out_name, bool& out_isDatabase);

    // Records the catalog and reports it to the connection's current-catalog
    // attribute; on a server without catalogs only "SPARK" stays.
    void SetCurrentCatalog(const std::string& in_name);

    // Records the database, and tells the session manager to ask for it in
    // the next session it opens.
    void SetCurrentDatabase(const std::string& in_name);

    // Copies taken under the lock. An empty catalog raises unless allowed.
    std::string GetCurrentCatalog();
    std::string GetCurrentDatabase();
    // Both under one lock, as the two reads above would give them; the
    // catalog is checked first.
    void GetCurrentCatalogAndDatabase(std::string& out_catalog, std::string& out_database);

private:
    // The entry record in the log and on the trace channel.
    void LogEntrance(const char* in_function);
    // Raises on an empty catalog unless allowed; the caller holds the lock.
    void CheckCurrentCatalog() const;
    // Records what a statement the server has run set.
    void RecordStatement(const std::string& in_name, bool in_isDatabase);

    Support::ILogger& m_log;
    DruneSettings& m_settings;
    DruneConnection& m_connection;
    std::string m_currentCatalog;
    std::string m_currentDatabase;
    Support::CriticalSection m_currentDatabaseCriticalSection;
};

} // namespace Drune
} // namespace Tavro
