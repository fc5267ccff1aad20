#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneTable.h"
#include "driver/DataEngine/TemporaryTable/HDFSFileManager.h"
#include "driver/HiveClient/DruneHiveClientFactory.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/Utils/DruneUtils.h"

#include "Support/AutoPtr.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace Tavro {
namespace Drune {

using Support::CriticalSectionLock;

namespace {

const char CLASS_NAME[] = "FOTemporaryTableManager";

// Another connection's timestamp file goes once it has not been refreshed
// for this long (milliseconds).
const uint64_t STALE_TIMESTAMP_MARGIN_MS = 300000;

// A strict unsigned decimal: digits only, within 64 bits.
bool ParseUInt64(const std::string& in_text, uint64_t& out_value)
{
    if (in_text.empty() || std::string::npos != in_text.find_first_not_of("0123456789"))
    {
        return false;
    }
    errno = 0;
    const unsigned long long value = std::strtoull(in_text.c_str(), nullptr, 10);
    if (ERANGE == errno)
    {
        return false;
    }
    out_value = value;
    return true;
}

uint64_t LastTouched(const HDFSFileStatus& in_status)
{
    return std::max(in_status.accessTime, in_status.modificationTime);
}

// A byte of an unquoted name: ASCII letters, digits, `_` and any byte of a
// multi-byte UTF-8 character.
bool IsNameByte(char in_byte)
{
    const unsigned char byte = static_cast<unsigned char>(in_byte);
    return (byte >= 0x80) || std::isalnum(byte) || ('_' == in_byte);
}

std::string LowerAscii(std::string in_name)
{
    std::transform(in_name.begin(), in_name.end(), in_name.begin(),
                   [](unsigned char in_byte) { return static_cast<char>(std::tolower(in_byte)); });
    return in_name;
}

std::string BackQuotedName(const std::string& in_name)
{
    std::string quoted = "`";
    for (char byte : in_name)
    {
        quoted += byte;
        if ('`' == byte)
        {
            quoted += '`';
        }
    }
    return quoted + "`";
}

// The end of the literal, quoted identifier or comment that begins at
// in_start, or in_start when none does. Quotes are doubled or escaped with
// a backslash, as the server reads them.
size_t SkipQuotedOrComment(const std::string& in_text, size_t in_start)
{
    const char first = in_text[in_start];
    const char second = (in_start + 1 < in_text.size()) ? in_text[in_start + 1] : '\0';
    if (('-' == first) && ('-' == second))
    {
        const size_t end = in_text.find('\n', in_start);
        return (std::string::npos == end) ? in_text.size() : end;
    }
    if (('/' == first) && ('*' == second))
    {
        const size_t end = in_text.find("*/", in_start + 2);
        return (std::string::npos == end) ? in_text.size() : end + 2;
    }
    if (('\'' != first) && ('"' != first) && ('`' != first))
    {
        return in_start;
    }
    size_t position = in_start + 1;
    while (position < in_text.size())
    {
        if (('\\' == in_text[position]) && ('`' != first))
        {
            position += 2;
            continue;
        }
        if (first == in_text[position])
        {
            return position + 1;
        }
        ++position;
    }
    return in_text.size();
}

// The schema written right before the dot at in_dot (a name or a quoted
// one): its first byte and its name; false when there is none.
bool SchemaBefore(const std::string& in_text, size_t in_dot, size_t& out_start, std::string& out_schema)
{
    if (0 == in_dot)
    {
        return false;
    }
    size_t start = in_dot;
    if ('`' == in_text[in_dot - 1])
    {
        const size_t open = (in_dot >= 2) ? in_text.rfind('`', in_dot - 2) : std::string::npos;
        if (std::string::npos == open)
        {
            return false;
        }
        out_start = open;
        out_schema = in_text.substr(open + 1, in_dot - open - 2);
        return true;
    }
    while ((start > 0) && IsNameByte(in_text[start - 1]))
    {
        --start;
    }
    if (start == in_dot)
    {
        return false;
    }
    out_start = start;
    out_schema = in_text.substr(start, in_dot - start);
    return true;
}

// A `#name` at in_position, as written or quoted (`` `#name` ``), as the
// engine reads it: the name and the end of its text; false when none
// begins there.
bool ReadOdbcTempTableName(const std::string& in_text, size_t in_position, size_t& out_end, std::string& out_name)
{
    const bool hasNext = in_position + 1 < in_text.size();
    if (('`' == in_text[in_position]) && hasNext && ('#' == in_text[in_position + 1]))
    {
        out_end = SkipQuotedOrComment(in_text, in_position);
        out_name = in_text.substr(in_position + 1, out_end - in_position - 2);
        return true;
    }
    const bool startsName = ('#' == in_text[in_position]) && hasNext && IsNameByte(in_text[in_position + 1]) &&
                            ((0 == in_position) || !IsNameByte(in_text[in_position - 1]));
    if (!startsName)
    {
        return false;
    }
    out_end = in_position + 1;
    while ((out_end < in_text.size()) && IsNameByte(in_text[out_end]))
    {
        ++out_end;
    }
    out_name = in_text.substr(in_position, out_end - in_position);
    return true;
}

} // namespace

DruneTemporaryTableManager::DruneTemporaryTableManager(DruneSettings& in_settings,
                                                       DruneHiveClientFactory& in_clientFactory,
                                                       HDFSFileManager& in_hdfsFileManager, Support::ILogger& in_log,
                                                       const std::string& in_catalog)
    : m_catalog(in_catalog),
      m_settings(in_settings),
      m_clientFactory(in_clientFactory),
      m_hdfsFileManager(in_hdfsFileManager),
      m_log(in_log),
      m_isTimestampFileCreated(false),
      m_isInitialSchemaScanned(false)
{
    LogEntrance("FOTemporaryTableManager");
}

DruneTemporaryTableManager::~DruneTemporaryTableManager()
{
    LogEntrance("~FOTemporaryTableManager");
    // Each entry goes under its own lock, and its table with it (dropped,
    // with its data file, on Hive 0.13 or earlier). The registry is taken
    // out under its lock and emptied outside it, so that no entry lock is
    // ever taken under the registry lock.
    std::map<std::string, std::unique_ptr<DruneLockableHiveTemporaryTables>> registry;
    {
        CriticalSectionLock lock(m_registryLock);
        registry.swap(m_registry);
    }
    registry.clear();
    DropExpiredTempTables();
    DeleteExpiredHdfsFiles();
    if (m_isTimestampFileCreated)
    {
        try
        {
            m_hdfsFileManager.Delete(m_settings.m_hdfsTimestampFilePath, nullptr);
        }
        catch (...)
        {
            // A timestamp file left behind is swept by a later connection.
        }
    }
}

void DruneTemporaryTableManager::LogEntrance(const char* in_function) const
{
    TAVRO_TRACE(4, "Entering function");
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

bool DruneTemporaryTableManager::IsOdbcTempTableName(const std::string& in_name)
{
    return !in_name.empty() && '#' == in_name[0];
}

std::string DruneTemporaryTableManager::WithBackendTableNames(const std::string& in_text,
                                                              const std::string& in_currentSchema)
{
    std::string written;
    size_t copied = 0;
    size_t position = 0;
    while (position < in_text.size())
    {
        size_t end = position;
        std::string name;
        if (!ReadOdbcTempTableName(in_text, position, end, name))
        {
            const size_t skipped = SkipQuotedOrComment(in_text, position);
            position = (skipped != position) ? skipped : position + 1;
            continue;
        }
        size_t start = position;
        std::string schema = in_currentSchema;
        std::string writtenSchema;
        if ((position > 0) && ('.' == in_text[position - 1]) &&
            SchemaBefore(in_text, position - 1, start, writtenSchema))
        {
            schema = LowerAscii(writtenSchema);
        }
        const std::string table = LowerAscii(name);
        position = end;
        // A schema (`#temp.v`) or a table the connection has not (the
        // CREATE TABLE of one) stays as written.
        const bool isSchema = (end < in_text.size()) && ('.' == in_text[end]);
        if (isSchema || !HasTempTable(schema, table))
        {
            continue;
        }
        written.append(in_text, copied, start - copied);
        written += BackQuotedName(schema) + "." +
                   BackQuotedName(GetLockedBackendTemporaryTable(schema, table)->GetBackendTableName());
        copied = end;
    }
    if (0 == copied)
    {
        return in_text;
    }
    written.append(in_text, copied, std::string::npos);
    return written;
}

bool DruneTemporaryTableManager::IsOdbcTempTableName(const Support::tavro_wstring& in_name)
{
    return IsOdbcTempTableName(in_name.GetAsUTF8());
}

void DruneTemporaryTableManager::ThrowTableError(Support::DiagState in_state, const char* in_key,
                                                 const std::string& in_schema, const std::string& in_table) const
{
    const std::string name = std::string(DRUNE_CATALOG) + DRUNE_TABLE_NAME_DELIMITER + in_schema +
                             DRUNE_TABLE_NAME_DELIMITER + in_table;
    TAVROTHROW(Support::ErrorException(in_state, DRUNE_ERROR, Support::tavro_wstring(in_key),
                                       std::vector<Support::tavro_wstring>{DruneUtils::FromUTF8(name)}));
}

DruneLockableHiveTemporaryTables& DruneTemporaryTableManager::GetLockableBackendTemporaryTables(
    const std::string& in_schema)
{
    std::unique_ptr<DruneLockableHiveTemporaryTables>& tables = m_registry[in_schema];
    if (!tables)
    {
        tables.reset(new DruneLockableHiveTemporaryTables());
    }
    return *tables;
}

DruneLockableHiveTemporaryTable& DruneTemporaryTableManager::GetLockableBackendTempTable(const std::string& in_schema,
                                                                                         const std::string& in_table)
{
    LogEntrance("GetLockableBackendTempTable");
    CriticalSectionLock lock(m_registryLock);
    std::unique_ptr<DruneLockableHiveTemporaryTable>& entry =
        GetLockableBackendTemporaryTables(in_schema).m_tables[in_table];
    if (!entry)
    {
        entry.reset(new DruneLockableHiveTemporaryTable());
    }
    // Entries live until the manager goes, so the reference stays good
    // after the registry lock is released.
    return *entry;
}

DruneLockedTemporaryTable DruneTemporaryTableManager::GetLockedLockableBackendTemporaryTable(
    const std::string& in_schema, const std::string& in_table)
{
    LogEntrance("GetLockedLockableBackendTemporaryTable");
    // The entry's lock is waited for outside the registry lock.
    return DruneLockedTemporaryTable(GetLockableBackendTempTable(in_schema, in_table));
}

DruneLockedTemporaryTable DruneTemporaryTableManager::GetLockedBackendTemporaryTable(const std::string& in_schema,
                                                                                     const std::string& in_table)
{
    LogEntrance("GetLockedBackendTemporaryTable");
    DruneLockedTemporaryTable locked = GetLockedLockableBackendTemporaryTable(in_schema, in_table);
    if (!locked.GetEntry().m_table)
    {
        ThrowTableError(Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, "TempTableNotExistError", in_schema, in_table);
    }
    return locked;
}

bool DruneTemporaryTableManager::HasTempTable(const std::string& in_schema, const std::string& in_table)
{
    LogEntrance("HasTempTable");
    return nullptr != GetLockedLockableBackendTemporaryTable(in_schema, in_table).GetEntry().m_table;
}

void DruneTemporaryTableManager::CreateTable(const std::string& in_schema, const std::string& in_table,
                                             DSI::IColumns& in_columns, DruneMetadataCache& in_metadataCache,
                                             IDruneHiveClient& in_client)
{
    LogEntrance("CreateTable");
    DruneLockedTemporaryTable locked = GetLockedLockableBackendTemporaryTable(in_schema, in_table);
    DruneLockableHiveTemporaryTable& entry = locked.GetEntry();
    if (entry.m_table)
    {
        ThrowTableError(Support::DIAG_TABLE_OR_VIEW_ALREADY_EXISTS, "TempTableAlreadyExistsError", in_schema,
                        in_table);
    }
    std::unique_ptr<DruneHiveTemporaryTable> table(new DruneHiveTemporaryTable(
        m_catalog, in_schema, in_table, *this, m_hdfsFileManager, m_clientFactory, m_settings, m_log));
    table->CreateTable(in_columns, in_client, in_metadataCache);
    entry.m_table = std::move(table);
    CriticalSectionLock lock(m_registryLock);
    GetLockableBackendTemporaryTables(in_schema).m_tableNames.insert(in_table);
}

void DruneTemporaryTableManager::DropTable(const std::string& in_schema, const std::string& in_table,
                                           IDruneHiveClient& in_client)
{
    LogEntrance("DropTable");
    DruneLockedTemporaryTable locked = GetLockedLockableBackendTemporaryTable(in_schema, in_table);
    DruneLockableHiveTemporaryTable& entry = locked.GetEntry();
    if (!entry.m_table)
    {
        return;
    }
    entry.m_table->DropTable(in_client);
    entry.m_table.reset();
    CriticalSectionLock lock(m_registryLock);
    GetLockableBackendTemporaryTables(in_schema).m_tableNames.erase(in_table);
}

void DruneTemporaryTableManager::AppendTempTablesOdbcNames(const std::string& in_schema,
                                                           std::set<DruneTableDescription>& io_tables)
{
    LogEntrance("AppendTempTablesOdbcNames");
    CriticalSectionLock lock(m_registryLock);
    for (const std::string& name : GetLockableBackendTemporaryTables(in_schema).m_tableNames)
    {
        io_tables.insert(DruneTableDescription(name, DRUNE_TABLE_TYPE_TABLE));
    }
}

void DruneTemporaryTableManager::FilterTempTables(const std::string& in_schema,
                                                  std::set<DruneTableDescription>& io_tables)
{
    LogEntrance("FilterTempTables");
    if (in_schema == m_settings.m_initialSchema)
    {
        m_isInitialSchemaScanned = true;
    }
    CriticalSectionLock lock(m_expiryLock);
    for (auto table = io_tables.begin(); table != io_tables.end();)
    {
        std::string guid;
        std::string token;
        if (!ExtractTempTableGuidAndTimestamp(table->m_tableName, guid, token))
        {
            // This connection's server temporary tables (Hive 0.14 on) are
            // listed under their ODBC names too.
            table = IsGeneratedTableName(table->m_tableName) ? io_tables.erase(table) : std::next(table);
            continue;
        }
        if (!guid.empty() && !token.empty() && guid != m_settings.m_connectionUuid)
        {
            // Another connection's table: dropped by the sweep once expired.
            std::map<std::string, uint64_t>& expiries = m_expiries[in_schema];
            uint64_t expiry = 0;
            if (0 == expiries.count(table->m_tableName) && ParseUInt64(token, expiry))
            {
                expiries[table->m_tableName] = expiry;
            }
        }
        // This connection's own tables are listed under their ODBC names.
        table = io_tables.erase(table);
    }
}

bool DruneTemporaryTableManager::IsHive014OrLater() const
{
    return m_settings.m_hiveMajorVersion > 0 || m_settings.m_hiveMinorVersion > 13;
}

bool DruneTemporaryTableManager::ExtractTempTableGuidAndTimestamp(const std::string& in_name, std::string& out_guid,
                                                                  std::string& out_token) const
{
    const size_t prefixEnd = in_name.find(TEMP_TABLE_NAME_DELIMITER[0]);
    if (std::string::npos == prefixEnd || 0 != in_name.compare(0, prefixEnd + 1, TEMP_TABLE_PREFIX))
    {
        return false;
    }
    const size_t guidStart = prefixEnd + 1;
    size_t guidEnd = in_name.find(TEMP_TABLE_NAME_DELIMITER[0], guidStart);
    if (std::string::npos == guidEnd)
    {
        guidEnd = in_name.size();
    }
    if (guidEnd - guidStart != m_settings.m_connectionUuid.size())
    {
        return false;
    }
    out_guid = in_name.substr(guidStart, guidEnd - guidStart);
    out_token.clear();
    if (guidEnd < in_name.size())
    {
        const size_t tokenStart = guidEnd + 1;
        const size_t tokenEnd = in_name.find(TEMP_TABLE_NAME_DELIMITER[0], tokenStart);
        out_token = in_name.substr(tokenStart, std::string::npos == tokenEnd ? std::string::npos : tokenEnd - tokenStart);
    }
    return true;
}

bool DruneTemporaryTableManager::IsGeneratedTableName(const std::string& in_name) const
{
    std::string guid;
    std::string token;
    if (ExtractTempTableGuidAndTimestamp(in_name, guid, token))
    {
        return true;
    }
    const std::string ownPrefix = std::string(HIVE14PLUS_TEMP_TABLE_PREFIX) + m_settings.m_connectionUuid;
    return !m_settings.m_connectionUuid.empty() && 0 == in_name.compare(0, ownPrefix.size(), ownPrefix);
}

uint64_t DruneTemporaryTableManager::GetHdfsTimestamp()
{
    LogEntrance("GetHdfsTimestamp");
    // The name node's clock, not this machine's, is the time base of every
    // expiry, so that connections on different machines agree.
    CriticalSectionLock lock(m_clockLock);
    m_hdfsFileManager.CreateHDFSFile(m_settings.m_hdfsTimestampFilePath);
    const HDFSFileStatus status = m_hdfsFileManager.GetHDFSFileStatus(m_settings.m_hdfsTimestampFilePath);
    m_isTimestampFileCreated = true;
    return LastTouched(status);
}

void DruneTemporaryTableManager::ScanInitialSchema(IDruneHiveClient& in_client)
{
    std::vector<DruneTableDescription> tables;
    std::vector<DruneTableDescription> localTemporary;
    std::vector<DruneTableDescription> globalTemporary;
    in_client.GetTables(tables, localTemporary, globalTemporary, DRUNE_CATALOG, m_catalog, m_settings.m_initialSchema);
    std::set<DruneTableDescription> listed(tables.begin(), tables.end());
    FilterTempTables(m_settings.m_initialSchema, listed);
}

void DruneTemporaryTableManager::DropExpiredTempTables()
{
    LogEntrance("DropExpiredTempTables");
    // Servers from Hive 0.14 have temporary tables of their own.
    if (IsHive014OrLater())
    {
        return;
    }
    try
    {
        Support::AutoPtr<IDruneHiveClient> client = m_clientFactory.CreateClient(nullptr);
        if (!m_isInitialSchemaScanned)
        {
            try
            {
                ScanInitialSchema(*client);
            }
            catch (...)
            {
                m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "DropExpiredTempTables",
                                 "Failed to list the tables of schema %s.", m_settings.m_initialSchema.c_str());
            }
        }
        const uint64_t now = GetHdfsTimestamp();
        CriticalSectionLock lock(m_expiryLock);
        for (auto& schema : m_expiries)
        {
            for (auto table = schema.second.begin(); table != schema.second.end();)
            {
                if (table->second >= now)
                {
                    ++table;
                    continue;
                }
                try
                {
                    DruneTable::DropTable(Support::tavro_wstring(DRUNE_CATALOG), schema.first, table->first, *client,
                                          m_settings, m_log);
                    table = schema.second.erase(table);
                }
                catch (...)
                {
                    // Kept on record; a later connection tries again.
                    ++table;
                }
            }
        }
    }
    catch (...)
    {
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "DropExpiredTempTables",
                         "Failed to drop the expired temporary tables of other connections.");
    }
}

void DruneTemporaryTableManager::DeleteExpiredHdfsFiles()
{
    LogEntrance("DeleteExpiredHdfsFiles");
    // Servers from Hive 0.14 have temporary tables of their own.
    if (IsHive014OrLater())
    {
        return;
    }
    try
    {
        const uint64_t now = GetHdfsTimestamp();
        std::vector<HDFSFileStatus> entries;
        m_hdfsFileManager.GetStatusOfFilesInDirectory(m_settings.m_hdfsTempTableDirUrlEncoded, entries);
        for (const HDFSFileStatus& entry : entries)
        {
            try
            {
                DeleteExpiredHdfsFile(entry, now);
            }
            catch (...)
            {
                m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "DeleteExpiredHdfsFiles",
                                 "Failed to delete the expired HDFS file %s.", entry.pathSuffix.c_str());
            }
        }
    }
    catch (...)
    {
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "DeleteExpiredHdfsFiles",
                         "Failed to list the HDFS temporary-table directory %s.",
                         m_settings.m_hdfsTempTableDirUrlEncoded.c_str());
    }
}

void DruneTemporaryTableManager::DeleteExpiredHdfsFile(const HDFSFileStatus& in_status, uint64_t in_now)
{
    std::string guid;
    std::string token;
    if (!ExtractTempTableGuidAndTimestamp(in_status.pathSuffix, guid, token) || guid.empty() || token.empty() ||
        guid == m_settings.m_connectionUuid)
    {
        // Not a generated name, or this connection's own file.
        return;
    }
    uint64_t expiry = 0;
    if (ParseUInt64(token, expiry))
    {
        if (expiry > in_now)
        {
            return;
        }
    }
    else if (token != HDFS_TIMESTAMP_FILE_SUFFIX || LastTouched(in_status) + STALE_TIMESTAMP_MARGIN_MS > in_now)
    {
        return;
    }
    // The listing gives the name as it is; in the URL a blank, "#" or "?"
    // would break the request or change what it deletes.
    std::string name;
    HDFSFileManager::UrlEncodeHdfsPath(in_status.pathSuffix, name);
    std::string path = m_settings.m_hdfsTempTableDirUrlEncoded;
    DruneUtils::Concat(path, name, HDFS_PATH_SEPARATOR[0]);
    // As the configured "HDFSUser" only: a listing's owner is no credential
    // this connection was given, and acting as it would let any user's
    // files be deleted in that user's name.
    m_hdfsFileManager.Delete(path, nullptr);
}

} // namespace Drune
} // namespace Tavro
