/*
 * Makes the driver object: the process id becomes the instance id, the product info is set before
 * the vendor and driver names are read, and Thrift's global logging is off before the driver is
 * constructed.
 */
#include "driver/Core/DruneDriver.h"
#include "driver/Utils/DruneUtils.h"

#include "DriverSupport/DSProductHelper.h"
#include "ThriftExtension/TEUtils.h"

#include <unistd.h>

namespace Tavro {
namespace Drune {

Support::AutoPtr<DSI::DSIDriver> CreateDruneDriver(uint64_t& out_instanceID)
{
    out_instanceID = static_cast<uint64_t>(getpid());
    DruneUtils::SetProductInfo();
    ThriftExtension::TEUtils::DisableThriftGlobalLogging();
    const Support::tavro_wstring vendorName = DriverSupport::DSProductHelper::GetVendorName();
    const Support::tavro_wstring driverName = DriverSupport::DSProductHelper::GetDriverName();
    return Support::AutoPtr<DSI::DSIDriver>(new DruneDriver(vendorName, driverName));
}

} // namespace Drune
} // namespace Tavro
