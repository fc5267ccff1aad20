// Registers the product's driver creator when the driver library loads.
#include "driver/Core/DruneDriver.h"

#include "DSI/DSIDriverFactory.h"
#include "Support/SharedLibrary.h"

namespace {

// Any object of this library: the image to keep mapped is the one holding it.
const char s_imageAnchor = 0;

// A driver manager unloads the library when its last connection goes
// (unixODBC at every disconnect): kept mapped, what the library keeps for
// the process (the configuration the settings readers read) lasts from one
// load to the next instead of being read again at each connect.
Tavro::Support::AutoPtr<Tavro::DSI::DSIDriver> CreateResidentDruneDriver(uint64_t& out_instanceID)
{
    static const bool s_isKept = Tavro::Support::SharedLibrary::KeepImageLoadedForProcess(&s_imageAnchor);
    (void)s_isKept;
    return Tavro::Drune::CreateDruneDriver(out_instanceID);
}

const Tavro::DSI::DSIDriverFactoryRegistration s_registration(&CreateResidentDruneDriver);

} // namespace
