// The product's environment: makes the connection objects.
#pragma once

#include "DSI/DSIEnvironment.h"

namespace Tavro {
namespace Drune {

class DruneEnvironment : public DSI::DSIEnvironment
{
public:
    explicit DruneEnvironment(DSI::IDriver* in_driver);

    Support::AutoPtr<DSI::IConnection> CreateConnection() override;

    // The connection keeps in_credentials without owning them: they belong
    // to the ODBC layer, which got them from the driver's credential factory.
    Support::AutoPtr<DSI::IConnection> CreateConnection(Support::ICredentials* in_credentials) override;
};

} // namespace Drune
} // namespace Tavro
