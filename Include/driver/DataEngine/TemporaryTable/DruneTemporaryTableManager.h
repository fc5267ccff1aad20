// The connection's keeper of emulated ODBC temporary tables ("#" names).
// Besides the tables of its own connection it sweeps what other
// connections left behind: at its destruction it deletes the HDFS files of
// other connections whose time-to-live has passed, on the HDFS name node's
// clock, and removes its own timestamp file.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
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

    // Runs the sweep; never raises.
    ~DruneTemporaryTableManager();

    DruneTemporaryTableManager(const DruneTemporaryTableManager&) = delete;
    DruneTemporaryTableManager& operator=(const DruneTemporaryTableManager&) = delete;

    // True when the name is not empty and begins with '#'.
    static bool IsOdbcTempTableName(const std::string& in_name);
    static bool IsOdbcTempTableName(const Support::tavro_wstring& in_name);

    // The registry of this connection's tables: empty until the tables are
    // emulated, so no table is known, creating one is refused with HYC00
    // ("DruneTempTableCreateNotSupported") and dropping one does nothing.
    bool HasTempTable(const std::string& in_schema, const std::string& in_table) const;
    void CreateTable(const std::string& in_schema, const std::string& in_table, DSI::IColumns& in_columns,
                     DruneMetadataCache& in_metadataCache, IDruneHiveClient& in_client);
    void DropTable(const std::string& in_schema, const std::string& in_table, IDruneHiveClient& in_client);

    // Whether in_name has the form of a generated name: the prefix, a GUID
    // as long as this connection's, and what follows; out_guid and
    // out_token (the part after the GUID, up to the next "_") are copies.
    bool ExtractTempTableGuidAndTimestamp(const std::string& in_name, std::string& out_guid,
                                          std::string& out_token) const;

    // The HDFS name node's current time in milliseconds, read from this
    // connection's timestamp file (written for it).
    uint64_t GetHdfsTimestamp();

    const std::string& GetCatalog() const { return m_catalog; }

private:
    bool IsHive014OrLater() const;
    void DeleteExpiredHdfsFiles();
    void DeleteExpiredHdfsFile(const HDFSFileStatus& in_status, uint64_t in_now);

    std::string m_catalog;
    DruneSettings& m_settings;
    DruneHiveClientFactory& m_clientFactory;
    HDFSFileManager& m_hdfsFileManager;
    Support::ILogger& m_log;
    Support::CriticalSection m_registryLock;
    // Serialises the reading of the HDFS clock.
    Support::CriticalSection m_clockLock;
    bool m_isTimestampFileCreated;
};

} // namespace Drune
} // namespace Tavro
