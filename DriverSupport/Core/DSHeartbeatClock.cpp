#include "DriverSupport/DSHeartbeatClock.h"

#include "DriverSupport/DSConversionUtils.h"
#include "Support/Semaphore.h"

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
    static DSHeartbeatClock s_systemClock;
    return s_systemClock;
}

} // namespace DriverSupport
} // namespace Tavro
