// The connection's keeper of emulated ODBC temporary tables ("#" names):
// the registry of its tables, each driven under its own entry lock, the
// listing of their ODBC names and the hiding of every connection's
// generated server tables. Besides its own tables it sweeps what other
// connections left behind: at its destruction, on the HDFS name node's
// clock, it drops their expired tables and deletes their expired HDFS files
// (on Hive 0.13 or earlier), and removes its own timestamp file.
//
// Locks, outermost first: an entry's lock, the registry lock, the clock
// lock, the expiry lock, and the WebHDFS client's own lock innermost.
#pragma once

#include "driver/DataEngine/DruneTableDescription.h"
#include "driver/DataEngine/TemporaryTable/DruneLockableHiveTemporaryTable.h"

#include "Support/CriticalSection.h"
#include "Support/DiagState.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Tavro {
namespace DSI {
class IColumns;
} // namespace DSI

namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

class DruneHiveClientFactory;
class DruneMetadataCache;
class IDruneHiveClient;
class DruneSettings;
class HDFSFileManager;
struct HDFSFileStatus;

class DruneTemporaryTableManager
{
public:
    // Nothing is sent to the server or to HDFS here.
    DruneTemporaryTableManager(DruneSettings& in_settings, DruneHiveClientFactory& in_clientFactory,
                               HDFSFileManager& in_hdfsFileManager, Support::ILogger& in_log,
                               const std::string& in_catalog);

    // Destroys the tables, then runs the sweep; never raises. No other
    // thread may use the manager then.
    ~DruneTemporaryTableManager();

    DruneTemporaryTableManager(const DruneTemporaryTableManager&) = delete;
    DruneTemporaryTableManager& operator=(const DruneTemporaryTableManager&) = delete;

    // True when the name is not empty and begins with '#'.
    static bool IsOdbcTempTableName(const std::string& in_name);
    static bool IsOdbcTempTableName(const Support::tavro_wstring& in_name);

    // The text with each `#name` outside its literals, quoted identifiers
    // and comments, alone or after a schema (`db.#name`), written as the
    // server knows the table: `schema`.`TMP_...`, the current schema where
    // none is written. For a statement that goes to the server as written
    // (one the engine cannot take, or the native road), which would
    // otherwise meet the server's syntax error at the `#`. A name the
    // connection has no table of stays as written.
    std::string WithBackendTableNames(const std::string& in_text, const std::string& in_currentSchema);

    // Schema and table names arrive lower-cased from the data engine.

    // "TempTableAlreadyExistsError" (42S01) when the table lives; a failed
    // creation leaves no table.
    void CreateTable(const std::string& in_schema, const std::string& in_table, DSI::IColumns& in_columns,
                     DruneMetadataCache& in_metadataCache, IDruneHiveClient& in_client);
    // Nothing when there is no such table.
    void DropTable(const std::string& in_schema, const std::string& in_table, IDruneHiveClient& in_client);
    bool HasTempTable(const std::string& in_schema, const std::string& in_table);

    // The live table under its entry's lock; "TempTableNotExistError"
    // (42S02) when there is none.
    DruneLockedTemporaryTable GetLockedBackendTemporaryTable(const std::string& in_schema,
                                                             const std::string& in_table);
    // The entry under its lock, made when missing.
    DruneLockedTemporaryTable GetLockedLockableBackendTemporaryTable(const std::string& in_schema,
                                                                     const std::string& in_table);

    // One "TABLE" description per live table of the schema, by ODBC name.
    void AppendTempTablesOdbcNames(const std::string& in_schema, std::set<DruneTableDescription>& io_tables);
    // Removes every generated temporary-table name of a server listing,
    // recording the expiry of other connections' tables.
    void FilterTempTables(const std::string& in_schema, std::set<DruneTableDescription>& io_tables);

    // Whether in_name has the form of a generated name: the prefix, a GUID
    // as long as this connection's, and what follows; out_guid and
    // out_token (the part after the GUID, up to the next "_") are copies.
    bool ExtractTempTableGuidAndTimestamp(const std::string& in_name, std::string& out_guid,
                                          std::string& out_token) const;

    // Whether in_name is a server table name of the generated forms: any
    // connection's "tavrotemp_" form, or this connection's "TMP_" form.
    bool IsGeneratedTableName(const std::string& in_name) const;

    // The HDFS name node's current time in milliseconds, read from this
    // connection's timestamp file (written for it).
    uint64_t GetHdfsTimestamp();

    const std::string& GetCatalog() const { return m_catalog; }

private:
    DruneLockableHiveTemporaryTable& GetLockableBackendTempTable(const std::string& in_schema,
                                                                 const std::string& in_table);
    // The caller holds the registry lock.
    DruneLockableHiveTemporaryTables& GetLockableBackendTemporaryTables(const std::string& in_schema);
    [[noreturn]] void ThrowTableError(Support::DiagState in_state, const char* in_key, const std::string& in_schema,
                                      const std::string& in_table) const;
    bool IsHive014OrLater() const;
    void LogEntrance(const char* in_function) const;
    void DropExpiredTempTables();
    void ScanInitialSchema(IDruneHiveClient& in_client);
    void DeleteExpiredHdfsFiles();
    void DeleteExpiredHdfsFile(const HDFSFileStatus& in_status, uint64_t in_now);

    std::map<std::string, std::unique_ptr<DruneLockableHiveTemporaryTables>> m_registry;
    // Other connections' tables: schema, then server name, to expiry.
    std::map<std::string, std::map<std::string, uint64_t>> m_expiries;
    std::string m_catalog;
    DruneSettings& m_settings;
    DruneHiveClientFactory& m_clientFactory;
    HDFSFileManager& m_hdfsFileManager;
    Support::ILogger& m_log;
    Support::CriticalSection m_registryLock;
    // Serialises the reading of the HDFS clock.
    Support::CriticalSection m_clockLock;
    Support::CriticalSection m_expiryLock;
    bool m_isTimestampFileCreated;
    bool m_isInitialSchemaScanned;
};

} // namespace Drune
} // namespace Tavro
