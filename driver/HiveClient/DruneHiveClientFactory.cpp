#include "driver/HiveClient/DruneHiveClientFactory.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLICancelTestServiceClient.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"
#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"

namespace Tavro {
namespace Drune {

using Support::AutoPtr;
using Support::CriticalSectionLock;

namespace {

const char CLASS_NAME[] = "FOHiveClientFactory";

const int32_t HIVE_SERVER_1 = 1;
const int32_t HIVE_SERVER_2 = 2;

} // namespace

DruneHiveClientFactory::DruneHiveClientFactory(DruneSettings& in_settings, Support::ILogger& in_log,
                                               Support::IWarningListener& in_warningListener,
                                               Support::ICredentials& in_credentials,
                                               DruneCurrentDatabaseManager& in_currentDatabaseManager,
                                               Support::IMessageSource* in_messageSource,
                                               std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers)
    : m_settings(in_settings),
      m_log(in_log),
      m_credentials(in_credentials),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_warningListener(in_warningListener),
      m_messageSource(in_messageSource),
      m_serverSidePropertyManagers(in_serverSidePropertyManagers)
{
}

DruneHiveClientFactory::~DruneHiveClientFactory()
{
    m_sessionManager.Attach(nullptr);
    m_backendCxnPool.Attach(nullptr);
}

AutoPtr<IDruneHiveClient> DruneHiveClientFactory::CreateClient(Support::IWarningListener* in_statementListener)
{
    if (HIVE_SERVER_1 == m_settings.m_serverType)
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateClient", "Create HS1 client.");
        return AutoPtr<IDruneHiveClient>(new DruneThriftHiveClient(m_log, m_settings, m_warningListener,
                                                                   in_statementListener, *GetBackendCxnPool()));
    }
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateClient", "Create HS2 client.");
    DruneHiveCxnPool& pool = *GetBackendCxnPool();
    DruneSessionManager& sessionManager = *GetSessionManager();
    if (m_settings.m_isEnableQueryCancellationTest)
    {
        return AutoPtr<IDruneHiveClient>(new DruneTCLICancelTestServiceClient(
            m_log, m_settings, m_warningListener, in_statementListener, pool, sessionManager,
            m_serverSidePropertyManagers));
    }
    return AutoPtr<IDruneHiveClient>(new DruneTCLIServiceClient(m_log, m_settings, m_warningListener,
                                                                in_statementListener, pool, sessionManager,
                                                                m_serverSidePropertyManagers));
}

DruneHiveCxnPool* DruneHiveClientFactory::CreateBackendCxnPool()
{
    return new DruneHiveCxnPool(m_settings, m_log, m_credentials, m_currentDatabaseManager);
}

DruneHiveCxnPool* DruneHiveClientFactory::GetBackendCxnPool()
{
    CriticalSectionLock lock(m_lock);
    if (m_backendCxnPool.IsNull())
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetBackendCxnPool", "Create backend connection pool.");
        m_backendCxnPool.Attach(CreateBackendCxnPool());
    }
    return m_backendCxnPool.Get();
}

DruneSessionManager* DruneHiveClientFactory::GetSessionManager()
{
    CriticalSectionLock lock(m_lock);
    if (m_sessionManager.IsNull())
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSessionManager", "Create session manager.");
        m_sessionManager.Attach(new DruneSessionManager(m_log, m_settings, *GetBackendCxnPool(),
                                                        m_currentDatabaseManager, m_messageSource,
                                                        m_serverSidePropertyManagers));
    }
    return m_sessionManager.Get();
}

DruneHiveCxnPool* DruneHiveClientFactory::FindBackendCxnPool()
{
    CriticalSectionLock lock(m_lock);
    return m_backendCxnPool.Get();
}

DruneSessionManager* DruneHiveClientFactory::FindSessionManager()
{
    CriticalSectionLock lock(m_lock);
    return m_sessionManager.Get();
}

void DruneHiveClientFactory::ResetBackendConnections()
{
    DruneHiveCxnPool& pool = *GetBackendCxnPool();
    if (HIVE_SERVER_2 == m_settings.m_serverType)
    {
        // The wrapper gives the connection back when it dies, also when
        // closing the session throws.
        AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> idle = pool.GetIdleSessionCxn(std::chrono::milliseconds(1000));
        if (idle.IsNull())
        {
            idle = pool.GetIdleHS2Cxn();
        }
        if (!idle.IsNull())
        {
            GetSessionManager()->CloseSession(*idle->GetCxn());
        }
    }
    pool.CloseIdleConnections();
}

void DruneHiveClientFactory::UpdateHS2BackendCxnsSocketTimeout()
{
    GetBackendCxnPool()->UpdateHS2BackendCxnsSocketTimeout();
}

} // namespace Drune
} // namespace Tavro
