#include "driver/DataEngine/TemporaryTable/DruneHiveTemporaryTable.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneTable.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"
#include "driver/DataEngine/TemporaryTable/HDFSFile.h"
#include "driver/DataEngine/TemporaryTable/HDFSFileManager.h"
#include "driver/HiveClient/DruneHiveClientFactory.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/IColumns.h"
#include "Support/AutoPtr.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

#include <map>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOHiveTemporaryTable";
const char HIVE14PLUS_TEMP_TABLE_TYPE_NAME[] = "TEMPORARY";
const uint64_t MILLISECONDS_PER_MINUTE = 60000;

// The path goes into a quoted literal of the server's dialect, where a
// backslash escapes.
std::string QuotedPathLiteral(const std::string& in_path)
{
    static const std::map<char, std::string> ESCAPES = {{'\'', "\\'"}, {'\\', "\\\\"}};
    std::string escaped = in_path;
    DruneUtils::EscapeCharactersInString(ESCAPES, ESCAPES.end(), in_path, escaped);
    return "'" + escaped + "'";
}

std::string BackQuoted(std::string in_name)
{
    DruneUtils::SurroundWithBackQuotes(in_name);
    return in_name;
}

// The server's message in a client error: the second parameter of a status
// error (its first is the error code), the only one of an analysis error.
Support::tavro_wstring ServerMessageOf(const Support::ErrorException& in_error)
{
    const std::vector<Support::tavro_wstring>& parameters = in_error.GetMessageParams();
    if (parameters.size() >= 2)
    {
        return parameters[1];
    }
    return parameters.empty() ? Support::tavro_wstring("No message available") : parameters[0];
}

} // namespace

DruneHiveTemporaryTable::DruneHiveTemporaryTable(const std::string& in_catalog, const std::string& in_schema,
                                                 const std::string& in_table, DruneTemporaryTableManager& in_manager,
                                                 HDFSFileManager& in_hdfsFileManager,
                                                 DruneHiveClientFactory& in_clientFactory,
                                                 DruneSettings& in_settings, Support::ILogger& in_log)
    : m_schema(in_schema),
      m_table(in_table),
      m_catalog(in_catalog),
      m_clientFactory(in_clientFactory),
      m_manager(in_manager),
      m_hdfsFileManager(in_hdfsFileManager),
      m_settings(in_settings),
      m_log(in_log),
      m_fileCount(0),
      m_columnCount(0),
      m_isFileExists(false),
      m_isFirstRow(true),
      m_isTableCreated(false)
{
    LogEntrance("FOHiveTemporaryTable");
}

DruneHiveTemporaryTable::~DruneHiveTemporaryTable()
{
    LogEntrance("~FOHiveTemporaryTable");
    if (!IsHive014OrLater())
    {
        try
        {
            Support::AutoPtr<IDruneHiveClient> client = m_clientFactory.CreateClient(nullptr);
            DropTable(*client);
        }
        catch (...)
        {
            // The table is left to the sweep of a later connection.
        }
    }
    // Rows never loaded are not left in HDFS, on any server version.
    DiscardDataFile();
}

void DruneHiveTemporaryTable::LogEntrance(const char* in_function) const
{
    TAVRO_TRACE(4, "Entering function");
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

bool DruneHiveTemporaryTable::IsHive014OrLater() const
{
    return m_settings.m_hiveMajorVersion > 0 || m_settings.m_hiveMinorVersion > 13;
}

uint64_t DruneHiveTemporaryTable::GetTempTableExpiryTimestamp()
{
    LogEntrance("GetTempTableExpiryTimestamp");
    return m_manager.GetHdfsTimestamp() + static_cast<uint64_t>(m_settings.m_tempTableTTL) * MILLISECONDS_PER_MINUTE;
}

std::string DruneHiveTemporaryTable::GenerateBackendTempTableName()
{
    LogEntrance("GenerateBackendTempTableName");
    std::string hex;
    std::string tableHex;
    DruneUtils::EncodeToHex(m_schema, hex);
    DruneUtils::EncodeToHex(m_table, tableHex);
    hex += tableHex;
    if (IsHive014OrLater())
    {
        return HIVE14PLUS_TEMP_TABLE_PREFIX + m_settings.m_connectionUuid + hex;
    }
    return TEMP_TABLE_PREFIX + m_settings.m_connectionUuid + TEMP_TABLE_NAME_DELIMITER +
           std::to_string(GetTempTableExpiryTimestamp()) + TEMP_TABLE_NAME_DELIMITER + hex;
}

void DruneHiveTemporaryTable::CreateTable(DSI::IColumns& in_columns, IDruneHiveClient& in_client,
                                          DruneMetadataCache& in_metadataCache)
{
    LogEntrance("CreateTable");
    m_backendTableName = GenerateBackendTempTableName();
    DruneTable::CreateTable(Support::tavro_wstring(DRUNE_CATALOG), m_catalog, m_schema, m_backendTableName,
                            in_columns, m_settings, in_client, in_metadataCache, m_log, true,
                            IsHive014OrLater() ? HIVE14PLUS_TEMP_TABLE_TYPE_NAME : nullptr);
    m_columnCount = in_columns.GetColumnCount();
    m_isTableCreated = true;
}

void DruneHiveTemporaryTable::GenerateHdfsFilePath()
{
    LogEntrance("GenerateHdfsFilePath");
    const std::string name =
        m_backendTableName + TEMP_TABLE_NAME_DELIMITER + std::to_string(static_cast<unsigned long long>(m_fileCount));
    m_hdfsFilePath = m_settings.m_hdfsTempTableDir;
    DruneUtils::Concat(m_hdfsFilePath, name, HDFS_PATH_SEPARATOR[0]);
    m_hdfsFileUrlPath = m_settings.m_hdfsTempTableDirUrlEncoded;
    DruneUtils::Concat(m_hdfsFileUrlPath, name, HDFS_PATH_SEPARATOR[0]);
}

void DruneHiveTemporaryTable::CreateHDFSFile()
{
    if (m_isFileExists)
    {
        return;
    }
    LogEntrance("CreateHDFSFile");
    GenerateHdfsFilePath();
    m_hdfsFileManager.CreateHDFSFile(m_hdfsFileUrlPath);
    ++m_fileCount;
    m_isFileExists = true;
}

void DruneHiveTemporaryTable::StartAppendRow()
{
    LogEntrance("StartAppendRow");
    if (m_isFirstRow)
    {
        m_isFirstRow = false;
        return;
    }
    Append(m_settings.m_tableRowTerminator);
}

HDFSFile& DruneHiveTemporaryTable::OpenDataFile()
{
    CreateHDFSFile();
    if (!m_hdfsFile)
    {
        m_hdfsFile = m_hdfsFileManager.OpenHDFSFile(m_hdfsFileUrlPath);
    }
    return *m_hdfsFile;
}

void DruneHiveTemporaryTable::Append(const std::string& in_text)
{
    OpenDataFile().Insert(in_text);
}

void DruneHiveTemporaryTable::AppendRowText(const std::string& in_text)
{
    // The file is reached first: a row that could not be written leaves
    // the first-row flag as it was.
    HDFSFile& file = OpenDataFile();
    if (m_isFirstRow)
    {
        m_isFirstRow = false;
        file.Insert(in_text);
        return;
    }
    // In one piece: a flush that fails in between would leave the
    // terminator without its row.
    file.Insert(m_settings.m_tableRowTerminator + in_text);
}

void DruneHiveTemporaryTable::LoadDataToTable(IDruneHiveClient& in_client)
{
    LogEntrance("LoadDataToTable");
    if (!m_isFileExists || !m_hdfsFile)
    {
        return;
    }
    m_hdfsFile->Flush();
    std::string path;
    DruneUtils::Concat(path, m_hdfsFilePath, HDFS_PATH_SEPARATOR[0]);
    // Quoted and escaped: a directory or schema may hold a quote, a
    // backslash, a blank or a backquote.
    const std::string statement = "LOAD DATA INPATH " + QuotedPathLiteral(path) + " INTO TABLE " +
                                  BackQuoted(m_schema) + DRUNE_TABLE_NAME_DELIMITER + BackQuoted(m_backendTableName);
    try
    {
        Support::AutoPtr<DruneQueryExecutionContext> context(
            in_client.CreateQueryExecutionContext(statement, WILL_NOT_CANCEL, true, nullptr, nullptr, nullptr));
        in_client.Execute(*context);
    }
    catch (const Support::ErrorException& e)
    {
        // Kept, the file would be offered to the server again before every
        // later use of the table, and refused each time.
        DiscardDataFile();
        TAVROTHROW(Support::ErrorException(
            Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring("LoadDataIntoTempTableError"),
            std::vector<Support::tavro_wstring>{DruneUtils::FromUTF8(m_table), ServerMessageOf(e)}));
    }
    m_isFirstRow = true;
    m_hdfsFile.reset();
    m_isFileExists = false;
}

void DruneHiveTemporaryTable::DiscardDataFile()
{
    m_isFirstRow = true;
    try
    {
        if (m_hdfsFile)
        {
            m_hdfsFile->DiscardBuffer();
            m_hdfsFile.reset();
        }
    }
    catch (...)
    {
    }
    if (m_isFileExists)
    {
        try
        {
            m_hdfsFileManager.Delete(m_hdfsFileUrlPath, nullptr);
        }
        catch (...)
        {
            // Left to the sweep of a later connection.
        }
        m_isFileExists = false;
    }
}

void DruneHiveTemporaryTable::DropTable(IDruneHiveClient& in_client)
{
    LogEntrance("DropTable");
    if (m_isTableCreated)
    {
        try
        {
            DruneTable::DropTable(Support::tavro_wstring(DRUNE_CATALOG), m_schema, m_backendTableName, in_client,
                                  m_settings, m_log);
        }
        catch (...)
        {
            // Dropped by the sweep once the table's time-to-live has passed.
        }
        m_isTableCreated = false;
    }
    DiscardDataFile();
}

} // namespace Drune
} // namespace Tavro
