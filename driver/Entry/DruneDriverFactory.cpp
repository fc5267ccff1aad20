// Registers the product's driver creator when the driver library loads.
#include "driver/Core/DruneDriver.h"

#include "DSI/DSIDriverFactory.h"

namespace {

const Tavro::DSI::DSIDriverFactoryRegistration s_registration(&Tavro::Drune::CreateDruneDriver);

} // namespace
