#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {
class ILogger;
class Semaphore;
} // namespace Support

namespace DriverSupport {

// Where heartbeat handlers and managers read the time and where a manager's
// loop sleeps. The system clock (the wall clock in milliseconds, and timed
// waits on the manager's semaphore) is the product's; a test passes a clock
// of its own to run a schedule of minutes in virtual time and to see every
// sleep the loop asks for.
class DSHeartbeatClock
{
public:
    virtual ~DSHeartbeatClock();

    // Milliseconds since 1970-01-01 UTC; raises "DSgettimeofdayError" when
    // the clock fails. in_logger (may be null) gets the debug line.
    virtual uint64_t GetCurrentTimeMs(Support::ILogger* in_logger);

    // Sleeps until the semaphore can be taken (answering true) or
    // in_milliseconds have passed (false).
    virtual bool WaitForWakeUp(const Support::Semaphore& in_wakeUp, uint32_t in_milliseconds);

    // The process-wide system clock.
    static DSHeartbeatClock& GetSystemClock();
};

} // namespace DriverSupport
} // namespace Tavro
