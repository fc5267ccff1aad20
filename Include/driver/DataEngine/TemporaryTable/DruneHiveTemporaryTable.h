// The server side of one ODBC temporary table ("#" name): a server table
// under a generated name (a server temporary table from Hive 0.14 on), and
// the HDFS data file that collects inserted rows until LOAD DATA INPATH
// moves it into the table. Owned by one entry of the temporary-table
// manager and used only while that entry's lock is held; no lock of its own.
#pragma once

#include <cstdint>
#include <memory>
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
class DruneSettings;
class DruneTemporaryTableManager;
class HDFSFile;
class HDFSFileManager;
class IDruneHiveClient;

class DruneHiveTemporaryTable
{
public:
    // No server call here. Schema and table are lower case, the table
    // beginning with "#".
    DruneHiveTemporaryTable(const std::string& in_catalog, const std::string& in_schema, const std::string& in_table,
                            DruneTemporaryTableManager& in_manager, HDFSFileManager& in_hdfsFileManager,
                            DruneHiveClientFactory& in_clientFactory, DruneSettings& in_settings,
                            Support::ILogger& in_log);

    // Drops the table and deletes its data file on Hive 0.13 or earlier;
    // on every version a data file still pending is discarded and deleted.
    // Never raises.
    ~DruneHiveTemporaryTable();

    DruneHiveTemporaryTable(const DruneHiveTemporaryTable&) = delete;
    DruneHiveTemporaryTable& operator=(const DruneHiveTemporaryTable&) = delete;

    // Generates the server name and creates the table with the data files'
    // row format. Failures propagate; the table then counts as not created.
    void CreateTable(DSI::IColumns& in_columns, IDruneHiveClient& in_client, DruneMetadataCache& in_metadataCache);

    const std::string& GetBackendTableName() const { return m_backendTableName; }
    uint16_t GetColumnCount() const { return m_columnCount; }

    // Begins a row: the row terminator before every row but a file's first.
    void StartAppendRow();
    // Appends text to the current data file, creating and opening it first
    // when needed.
    void Append(const std::string& in_text);
    // Appends one whole row's text, the row terminator before it unless it
    // is the file's first row; a failure to reach the file writes nothing.
    void AppendRowText(const std::string& in_text);
    // Moves the current data file into the server table; nothing when no
    // row was appended since the last load. When the server refuses the
    // file, the file and its rows are dropped (a later load would meet the
    // same refusal) and the error carries the server's message.
    void LoadDataToTable(IDruneHiveClient& in_client);
    // Forgets the rows appended since the last load: the pending bytes, and
    // the data file itself. The next row starts a new file. Never raises.
    void DiscardDataFile();
    // Drops the server table and deletes the current data file; never
    // raises, and a second call does nothing.
    void DropTable(IDruneHiveClient& in_client);

    // The data file's path as LOAD DATA reads it and as WebHDFS takes it.
    const std::string& GetHdfsFilePath() const { return m_hdfsFilePath; }
    const std::string& GetHdfsFileUrlPath() const { return m_hdfsFileUrlPath; }

private:
    bool IsHive014OrLater() const;
    void LogEntrance(const char* in_function) const;
    std::string GenerateBackendTempTableName();
    uint64_t GetTempTableExpiryTimestamp();
    void GenerateHdfsFilePath();
    void CreateHDFSFile();
    HDFSFile& OpenDataFile();

    const std::string m_schema;
    const std::string m_table;
    std::string m_backendTableName;
    std::string m_hdfsFilePath;
    std::string m_hdfsFileUrlPath;
    const std::string m_catalog;
    DruneHiveClientFactory& m_clientFactory;
    DruneTemporaryTableManager& m_manager;
    HDFSFileManager& m_hdfsFileManager;
    std::unique_ptr<HDFSFile> m_hdfsFile;
    DruneSettings& m_settings;
    Support::ILogger& m_log;
    uint32_t m_fileCount;
    uint16_t m_columnCount;
    bool m_isFileExists;
    bool m_isFirstRow;
    bool m_isTableCreated;
};

} // namespace Drune
} // namespace Tavro
