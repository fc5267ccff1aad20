#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/TemporaryTable/HDFSFileManager.h"
#include "driver/Utils/DruneUtils.h"

#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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
      m_isTimestampFileCreated(false)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOTemporaryTableManager");
}

DruneTemporaryTableManager::~DruneTemporaryTableManager()
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOTemporaryTableManager");
    CriticalSectionLock lock(m_registryLock);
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

bool DruneTemporaryTableManager::IsOdbcTempTableName(const std::string& in_name)
{
    return !in_name.empty() && '#' == in_name[0];
}

bool DruneTemporaryTableManager::HasTempTable(const std::string&, const std::string&) const
{
    return false;
}

void DruneTemporaryTableManager::CreateTable(const std::string&, const std::string&, DSI::IColumns&,
                                             DruneMetadataCache&, IDruneHiveClient&)
{
    throw Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, DRUNE_ERROR,
                                  Support::tavro_wstring(L"DruneTempTableCreateNotSupported"));
}

void DruneTemporaryTableManager::DropTable(const std::string&, const std::string&, IDruneHiveClient&)
{
}

bool DruneTemporaryTableManager::IsOdbcTempTableName(const Support::tavro_wstring& in_name)
{
    return IsOdbcTempTableName(in_name.GetAsUTF8());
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

uint64_t DruneTemporaryTableManager::GetHdfsTimestamp()
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHdfsTimestamp");
    // The name node's clock, not this machine's, is the time base of every
    // expiry, so that connections on different machines agree.
    CriticalSectionLock lock(m_clockLock);
    m_hdfsFileManager.CreateHDFSFile(m_settings.m_hdfsTimestampFilePath);
    const HDFSFileStatus status = m_hdfsFileManager.GetHDFSFileStatus(m_settings.m_hdfsTimestampFilePath);
    m_isTimestampFileCreated = true;
    return LastTouched(status);
}

void DruneTemporaryTableManager::DeleteExpiredHdfsFiles()
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "DeleteExpiredHdfsFiles");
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
    m_hdfsFileManager.Delete(path, &in_status.owner);
}

} // namespace Drune
} // namespace Tavro
