/*
 * Creates the connections of one environment. Both ways of asking for one build a DruneConnection
 * tied to this environment and hand its ownership to the caller; they differ only in the
 * credentials, which are null unless integrated security supplies them. Each call is logged on
 * entry through the environment's log.
 */
#include "driver/Core/DruneEnvironment.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"

#include "Support/ILogger.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOEnvironment";

} // namespace

DruneEnvironment::DruneEnvironment(DSI::IDriver* in_driver) : DSIEnvironment(in_driver)
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOEnvironment");
}

Support::AutoPtr<DSI::IConnection> DruneEnvironment::CreateConnection()
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateConnection");
    return Support::AutoPtr<DSI::IConnection>(new DruneConnection(this, nullptr));
}

Support::AutoPtr<DSI::IConnection> DruneEnvironment::CreateConnection(Support::ICredentials* in_credentials)
{
    GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateConnection(Integrated Security)");
    return Support::AutoPtr<DSI::IConnection>(new DruneConnection(this, in_credentials));
}

} // namespace Drune
} // namespace Tavro
