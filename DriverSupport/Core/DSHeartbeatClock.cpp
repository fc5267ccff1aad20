#include "DriverSupport/DSHeartbeatClock.h"

#include "DriverSupport/DSConversionUtils.h"
#include "Support/Semaphore.h"

#include <new>

namespace Tavro {
namespace DriverSupport {

DSHeartbeatClock::~DSHeartbeatClock() = default;

uint64_t DSHeartbeatClock::GetCurrentTimeMs(Support::ILogger* in_logger)
{
    return DSConversionUtils::GetCurrTimeAsNumMsSinceEpochUTC(in_logger);
}

bool DSHeartbeatClock::WaitForWakeUp(const Support::Semaphore& in_wakeUp, uint32_t in_milliseconds)
{
    return in_wakeUp.Down(in_milliseconds);
}

DSHeartbeatClock& DSHeartbeatClock::GetSystemClock()
{
    // Never destroyed: a heartbeat loop may still read the time while the
    // process exits and static destruction runs. It lives in static storage,
    // not on the heap, so that unloading the library leaves nothing behind.
    alignas(DSHeartbeatClock) static unsigned char s_storage[sizeof(DSHeartbeatClock)];
    static DSHeartbeatClock* const s_systemClock = ::new (static_cast<void*>(s_storage)) DSHeartbeatClock();
    return *s_systemClock;
}

} // namespace DriverSupport
} // namespace Tavro
