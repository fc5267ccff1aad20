#include "DSI/DSIDriverFactory.h"

#include "DSI/DSIDriver.h"

#include <atomic>

namespace Tavro {
namespace DSI {

namespace {

// Set by static initialisers, read by start-up on any thread.
std::atomic<DSIDriverCreator> s_creator{nullptr};

} // namespace

DSIDriverCreator SetDSIDriverFactory(DSIDriverCreator in_creator)
{
    return s_creator.exchange(in_creator);
}

Support::AutoPtr<DSIDriver> DSIDriverFactory(uint64_t& out_instanceID)
{
    const DSIDriverCreator creator = s_creator.load();
    if (nullptr == creator)
    {
        return Support::AutoPtr<DSIDriver>();
    }
    return creator(out_instanceID);
}

} // namespace DSI
} // namespace Tavro
