#include "driver/HiveClient/DruneSessionManager.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"

#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/TEComponentId.h"

#include <thrift-generated/ThriftHive.h>

#include <exception>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using Support::CriticalSectionLock;

namespace {

const char CLASS_NAME[] = "FOSessionManager";

// AuthMech 3: user name and password, sent in OpenSession over the binary
// transport (SASL and HTTP carry them themselves).
const int32_t AUTH_MECH_USER_NAME_AND_PASSWORD = 3;

} // namespace

DruneSessionManager::DruneSessionManager(Support::ILogger& in_log, DruneSettings& in_settings,
                                         DruneHiveCxnPool& in_pool,
                                         DruneCurrentDatabaseManager& in_currentDatabaseManager,
                                         Support::IMessageSource* in_messageSource,
                                         std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers)
    : m_log(in_log),
      m_settings(in_settings),
      m_pool(in_pool),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_messageSource(in_messageSource),
      m_serverSidePropertyManagers(in_serverSidePropertyManagers),
      m_isReinitializeRequested(false)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOSessionManager");
    // Without client_protocol the server answers with the highest version
    // it supports.
    m_openSessionReq.client_protocol = static_cast<cli::TProtocolVersion::type>(0);
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOSessionManager",
                   "Setting __isset.client_protocol=false to get highest supported version from server.");
    m_openSessionReq.__isset.client_protocol = false;
    m_openSessionReq.__set_canUseMultipleCatalogs(m_settings.m_isEnableMultipleCatalogsSupport);
    m_openSessionReq.__isset.initialNamespace = true;
    SetSchemaInInitialNamespace(m_settings.m_initialSchema);
    if (AUTH_MECH_USER_NAME_AND_PASSWORD == m_settings.m_authMech &&
        ThriftExtension::TE_TRANSPORT_BINARY == m_settings.m_transportMode)
    {
        m_openSessionReq.__set_username(m_settings.m_uid);
        m_openSessionReq.__set_password(m_settings.m_pwd);
    }
}

DruneSessionManager::~DruneSessionManager() = default;

cli::TSessionHandle& DruneSessionManager::GetSession(DruneTCLIServiceIf& in_cxn)
{
    CriticalSectionLock lock(m_criticalSection);
    if (m_openSessionResp.IsNull())
    {
        OpenSession(in_cxn);
    }
    // The session's set-up statements come with the full session set-up;
    // a reset then only asks for them again.
    m_isReinitializeRequested = false;
    return m_openSessionResp->sessionHandle;
}

void DruneSessionManager::OpenSession(DruneTCLIServiceIf& in_cxn)
{
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSession", "Getting new session handle.");
    Support::AutoPtr<cli::TOpenSessionResp> response(new cli::TOpenSessionResp());
    in_cxn.OpenSession(*response, m_openSessionReq);
    DruneTCLIServiceUtils::ThrowOnNotSuccess(response->status, "OpenSession", m_log, m_settings);
    m_openSessionResp = std::move(response);
    m_pool.SetSessionOpeningCxn(in_cxn);
}

void DruneSessionManager::CloseSession(DruneTCLIServiceIf& in_cxn)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseSession");
    CriticalSectionLock lock(m_criticalSection);
    if (m_openSessionResp.IsNull())
    {
        return;
    }
    DruneTCLIServiceIf* opening = m_pool.GetCurrentSessionCxn();
    DruneTCLIServiceIf& target = nullptr == opening ? in_cxn : *opening;
    cli::TCloseSessionReq request;
    request.sessionHandle = m_openSessionResp->sessionHandle;
    try
    {
        cli::TCloseSessionResp response;
        target.CloseSession(response, request);
        DruneTCLIServiceUtils::ThrowOnNotSuccess(response.status, "CloseSession", m_log, m_settings);
    }
    catch (const Support::ErrorException& e)
    {
        m_log.LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseSession", e);
    }
    catch (const std::exception& e)
    {
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseSession", "Closing the session failed: %s", e.what());
    }
    m_pool.ClearCurrentSessionCxn();
    m_openSessionResp.Attach(nullptr);
}

cli::TProtocolVersion::type DruneSessionManager::GetProtocolVersion()
{
    return m_openSessionResp.IsNull() ? m_openSessionReq.client_protocol : m_openSessionResp->serverProtocolVersion;
}

void DruneSessionManager::ReinitializeSession()
{
    CriticalSectionLock lock(m_criticalSection);
    if (!m_openSessionResp.IsNull())
    {
        m_isReinitializeRequested = true;
    }
}

void DruneSessionManager::SetCatalogInInitialNamespace(const std::string& in_catalog)
{
    m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetCatalogInInitialNamespace",
                   "Attempting to set %s to TOpenSessionReq.initialNamespace.catalogName.", in_catalog.c_str());
    if (!m_settings.m_isEnableMultipleCatalogsSupport)
    {
        return;
    }
    if (in_catalog.empty() && !m_settings.m_isAllowEmptyStringCurrentCatalog)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, ThriftExtension::TE_ERROR,
                                           Support::tavro_wstring("TEEmptyStringAsCurrentCatalogError")));
    }
    if (Support::IsEqualCI(in_catalog, DRUNE_CATALOG) && !m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog)
    {
        return;
    }
    m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetCatalogInInitialNamespace",
                   "Setting %s to TOpenSessionReq.initialNamespace.catalogName.", in_catalog.c_str());
    CriticalSectionLock lock(m_criticalSection);
    m_openSessionReq.initialNamespace.__set_catalogName(in_catalog);
}

void DruneSessionManager::SetSchemaInInitialNamespace(const std::string& in_schema)
{
    m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetSchemaInInitialNamespace",
                   "Setting %s to TOpenSessionReq.initialNamespace.schemaName.", in_schema.c_str());
    CriticalSectionLock lock(m_criticalSection);
    m_openSessionReq.initialNamespace.__set_schemaName(in_schema);
}

bool DruneSessionManager::IsSessionOpen()
{
    CriticalSectionLock lock(m_criticalSection);
    return !m_openSessionResp.IsNull();
}

void DruneSessionManager::InitializeHS1Session(Apache::Hadoop::Hive::ThriftHiveIf& in_client,
                                               DruneSettings& in_settings,
                                               DruneCurrentDatabaseManager& in_currentDatabaseManager)
{
    for (const auto& property : in_settings.m_serverSideProperties)
    {
        in_client.execute("set " + property.first + "=" + property.second);
        if (!in_settings.m_disableHS1QueryCleanup)
        {
            in_client.clean();
        }
    }
    in_currentDatabaseManager.ExecuteDatabaseOrCatalogSettingStatement(
        "use " + in_currentDatabaseManager.GetCurrentDatabase(), in_client);
}

} // namespace Drune
} // namespace Tavro
