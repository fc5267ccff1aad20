// The discovery branches of the connection factory. Service discovery is
// not part of this build: both branches refuse with an error that says so.
#include "driver/HiveClient/DruneHiveCxnFactory.h"

#include "driver/Core/DruneConstants.h"

#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace Drune {

namespace {

[[noreturn]] void ThrowDiscoveryNotAvailable()
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       Support::tavro_wstring("DruneServiceDiscoveryNotAvailable")));
}

} // namespace

DruneTCLIServiceIf* DruneHiveCxnFactory::ConnectToServerDiscoveredByQLSD()
{
    GetLog().LogDebug(DRUNE_LOG_NAMESPACE, "FOHiveCxnFactory", "CreateHS2Cxn",
                      "Starting to discover server via QLSD status endpoints.");
    ThrowDiscoveryNotAvailable();
}

void DruneHiveCxnFactory::DiscoverServerByZooKeeper()
{
    GetLog().LogDebug(DRUNE_LOG_NAMESPACE, "FOHiveCxnFactory", "CreateHS2Cxn", "Starting to discover server via ZooKeeper.");
    ThrowDiscoveryNotAvailable();
}

} // namespace Drune
} // namespace Tavro
