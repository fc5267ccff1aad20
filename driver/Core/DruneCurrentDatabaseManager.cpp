#include "driver/Core/DruneCurrentDatabaseManager.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"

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

// "use name" or "use CATALOG name": the name with enclosing backquotes
// dropped and doubled inner ones undone.
bool ParseUseStatement(const std::string& in_statement, std::string& out_name, bool& out_isCatalog)
{
    std::istringstream words(in_statement);
    std::string keyword;
    if (!(words >> keyword) || !Support::IsEqualCI(keyword, "use"))
    {
        return false;
    }
    std::string rest;
    std::getline(words, rest);
    Support::LTrim(Support::RTrim(rest));
    out_isCatalog = false;
    const std::string catalogWord = "CATALOG ";
    if (rest.size() > catalogWord.size() && Support::DoesStringBeginWithCI(rest, catalogWord))
    {
        out_isCatalog = true;
        rest = rest.substr(catalogWord.size());
        Support::LTrim(rest);
    }
    if (rest.size() >= 2 && '`' == rest.front() && '`' == rest.back())
    {
        std::string name;
        for (size_t i = 1; i + 1 < rest.size(); ++i)
        {
            name += rest[i];
            i += ('`' == rest[i] && '`' == rest[i + 1]) ? 1 : 0;
        }
        rest = name;
    }
    out_name = rest;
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
    bool isCatalog = false;
    if (!ParseUseStatement(in_statement, name, isCatalog) || isCatalog)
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

bool DruneCurrentDatabaseManager::ExecuteDatabaseOrCatalogSettingStatement(
    const std::string& in_statement, DruneTCLIServiceIf& in_cxn,
    const apache::hive::service::cli::thrift::TSessionHandle& in_sessionHandle)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteDatabaseOrCatalogSettingStatement");
    std::string name;
    bool isCatalog = false;
    if (!ParseUseStatement(in_statement, name, isCatalog))
    {
        return false;
    }
    apache::hive::service::cli::thrift::TExecuteStatementReq request;
    DruneTCLIServiceUtils::InitializeExecStmtReq(request, in_statement, m_settings, m_log);
    request.sessionHandle = in_sessionHandle;
    apache::hive::service::cli::thrift::TExecuteStatementResp response;
    in_cxn.ExecuteStatement(response, request);
    if (response.__isset.operationHandle)
    {
        // Closed before the status is judged: a refused USE leaves nothing
        // open on the server.
        CloseOperationNoThrow(response.operationHandle, in_cxn, m_log);
    }
    DruneTCLIServiceUtils::ThrowOnNotSuccess(response.status, "ExecuteUseDatabaseStatement", m_log, m_settings);
    if (isCatalog)
    {
        SetCurrentCatalog(name);
    }
    else
    {
        SetCurrentDatabase(name);
    }
    return true;
}

void DruneCurrentDatabaseManager::SetCurrentCatalog(const std::string& in_name)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetCurrentCatalog");
    if (!m_settings.m_isServerSupportsCatalogs)
    {
        Support::CriticalSectionLock lock(m_currentDatabaseCriticalSection);
        m_currentCatalog = DRUNE_CATALOG;
        return;
    }
    {
        Support::CriticalSectionLock lock(m_currentDatabaseCriticalSection);
        if (Support::IsEqualCI(in_name, m_currentCatalog) ||
            (Support::IsEqualCI(in_name, DRUNE_CATALOG) && !m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog))
        {
            return;
        }
        m_currentCatalog = in_name;
        m_connection.GetSessionManager()->SetCatalogInInitialNamespace(in_name);
    }
    SetCurrentDatabase(DRUNE_DEFAULT_DATABASE);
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
