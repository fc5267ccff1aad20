/*
 * Ties one statement to its connection: it creates the statement's Hive client on first use, hands
 * out the connection's temporary table manager, and builds the data engine. GetClient binds the
 * client to the statement and its cancel flag, then publishes a second, atomic pointer to it.
 * OnCancel and InterruptClose go through that pointer alone, so they never create a client. The
 * query timeout comes from the statement property unless the connection's settings override it.
 */
#include "driver/Core/DruneStatement.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"
#include "driver/DataEngine/DruneDataEngine.h"
#include "driver/HiveClient/DruneHiveClientFactory.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOStatement";

} // namespace

DruneStatement::DruneStatement(DruneConnection& in_connection, DruneSettings& in_settings)
    : DSIStatement(&in_connection, true), m_settings(in_settings), m_connection(in_connection),
      m_isQueryTimeoutSet(false)
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOStatement");
}

DruneStatement::~DruneStatement()
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOStatement");
    // Cleared before the client is released, so that a later load gives null and not a deleted
    // client.
    m_cancellableClient = nullptr;
    m_client.Attach(nullptr);
}

// Creates the client on the first call and returns that same one afterwards.
IDruneHiveClient* DruneStatement::GetClient()
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetClient");
    if (m_client.IsNull())
    {
        m_client = m_connection.GetClientFactory()->CreateClient(GetWarningListener());
        m_client->BindStatement(this, &m_isCancelled);
        // Published last: OnCancel must not find a client that is not yet bound to the statement.
        m_cancellableClient = m_client.Get();
    }
    return m_client.Get();
}

DruneTemporaryTableManager* DruneStatement::GetTemporaryTableManager()
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetTemporaryTableManager");
    return m_connection.GetTemporaryTableManager();
}

Support::AutoPtr<DSI::IDataEngine> DruneStatement::CreateDataEngine()
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateDataEngine");
    return Support::AutoPtr<DSI::IDataEngine>(
        new DruneDataEngine(*this, m_settings, *m_connection.GetCurrentDatabaseManager()));
}

uint64_t DruneStatement::GetQueryTimeout() const
{
    // The property map is read only; DSIStatement offers no const reader.
    return const_cast<DruneStatement*>(this)->GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT)->GetUIntNativeValue();
}

uint64_t DruneStatement::GetQueryTimeOutInForce()
{
    // With an override of 30 and a property of 60, this gives 60 until the connection is
    // established and 30 from then on.
    if (m_settings.m_isQueryTimeoutOverrideSet && m_settings.m_isConnectionEstablished)
    {
        return m_settings.m_queryTimeoutOverride;
    }
    return GetQueryTimeout();
}

void DruneStatement::SetProperty(DSI::DSIStmtPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value)
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetProperty");
    if (DSI::DSI_STMT_QUERY_TIMEOUT == in_key)
    {
        // Records that the property was set at all, whatever its value, so an explicit 0 counts
        // too.
        m_isQueryTimeoutSet = true;
    }
    DSIStatement::SetProperty(in_key, std::move(in_value));
}

void DruneStatement::OnCancel()
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "OnCancel");
    // Raised before the wait is interrupted, so that a client woken from it finds the flag already
    // set.
    m_isCancelled = true;
    IDruneHiveClient* const client = m_cancellableClient.load();
    if (nullptr != client)
    {
        client->InterruptWait();
    }
}

// Wakes the client like OnCancel but leaves m_isCancelled alone, so the statement does not count
// as cancelled.
void DruneStatement::InterruptClose()
{
    IDruneHiveClient* const client = m_cancellableClient.load();
    if (nullptr != client)
    {
        client->InterruptWait();
    }
}

void DruneStatement::ClearCancel()
{
    m_isCancelled = false;
}

} // namespace Drune
} // namespace Tavro
