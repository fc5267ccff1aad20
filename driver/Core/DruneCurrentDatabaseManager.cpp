#include "driver/Core/DruneCurrentDatabaseManager.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneSessionManager.h"

#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"

#include <thrift-generated/ThriftHive.h>

#include <sstream>
#include <vector>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOCurrentDatabaseManager";

// "USE name" in two blank-separated words, the name's enclosing backquotes
// dropped: the form the driver itself sends. The full statement recognizer
// handles everything an application may write.
bool ParseUseDatabase(const std::string& in_statement, std::string& out_name)
{
    std::istringstream words(in_statement);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;)
    {
        tokens.push_back(word);
    }
    if (2 != tokens.size() || !Support::IsEqualCI(tokens[0], "use"))
    {
        return false;
    }
    out_name = tokens[1];
    if (out_name.size() >= 2 && '`' == out_name.front() && '`' == out_name.back())
    {
        out_name = out_name.substr(1, out_name.size() - 2);
    }
    return true;
}

} // namespace

DruneCurrentDatabaseManager::DruneCurrentDatabaseManager(Support::ILogger& in_log, DruneSettings& in_settings,
                                                         DruneConnection& in_connection)
    : m_log(in_log),
      m_settings(in_settings),
      m_connection(in_connection),
      m_currentCatalog(DRUNE_CATALOG),
      m_currentDatabase(DRUNE_DEFAULT_DATABASE)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOCurrentDatabaseManager");
}

bool DruneCurrentDatabaseManager::ExecuteDatabaseOrCatalogSettingStatement(
    const std::string& in_statement, Apache::Hadoop::Hive::ThriftHiveIf& in_client)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteDatabaseOrCatalogSettingStatement");
    std::string name;
    if (!ParseUseDatabase(in_statement, name))
    {
        return false;
    }
    {
        Support::CriticalSectionLock lock(m_currentDatabaseCriticalSection);
        in_client.execute(in_statement);
        m_currentDatabase = name;
    }
    const bool isHive08OrLater = 0 != m_settings.m_hiveMajorVersion || m_settings.m_hiveMinorVersion >= 8;
    if (!m_settings.m_disableHS1QueryCleanup && isHive08OrLater)
    {
        in_client.clean();
    }
    return true;
}

void DruneCurrentDatabaseManager::SetCurrentDatabase(const std::string& in_name)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetCurrentDatabase");
    Support::CriticalSectionLock lock(m_currentDatabaseCriticalSection);
    m_currentDatabase = in_name;
    m_connection.GetSessionManager()->SetSchemaInInitialNamespace(in_name);
}

std::string DruneCurrentDatabaseManager::GetCurrentCatalog()
{
    Support::CriticalSectionLock lock(m_currentDatabaseCriticalSection);
    return m_currentCatalog;
}

std::string DruneCurrentDatabaseManager::GetCurrentDatabase()
{
    Support::CriticalSectionLock lock(m_currentDatabaseCriticalSection);
    return m_currentDatabase;
}

} // namespace Drune
} // namespace Tavro
