#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

class DSIDriver;

// Makes the process's driver object: writes the instance id (the process id)
// and returns a new driver owned by the caller. The product registers its
// creator when its library loads; tests register a test driver.
typedef Support::AutoPtr<DSIDriver> (*DSIDriverCreator)(uint64_t& out_instanceID);

// Installs the creator start-up calls and returns the one installed before
// (null when none was).
DSIDriverCreator SetDSIDriverFactory(DSIDriverCreator in_creator);

// Start-up's call: the registered creator's driver, or none when no creator
// is registered.
Support::AutoPtr<DSIDriver> DSIDriverFactory(uint64_t& out_instanceID);

// Registers a creator from a static initialiser of the library that holds it.
class DSIDriverFactoryRegistration
{
public:
    explicit DSIDriverFactoryRegistration(DSIDriverCreator in_creator) { SetDSIDriverFactory(in_creator); }
};

} // namespace DSI
} // namespace Tavro
