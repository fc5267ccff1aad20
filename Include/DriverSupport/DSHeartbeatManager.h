#pragma once

#include "DriverSupport/DSHeartbeatClock.h"
#include "DriverSupport/DSHeartbeatHandler.h"
#include "Support/AutoPtr.h"
#include "Support/ConditionVariable.h"
#include "Support/CriticalSection.h"
#include "Support/ITask.h"
#include "Support/Semaphore.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

// Runs any number of heartbeat handlers on one thread (its Run, posted to a
// pool): always the handler due first, each attempt without a list lock
// held, then a sleep until the next one is due, at most the maximum sleep
// ("HeartBeatManagerMaxSleepInterval" seconds, 30 by default). A
// registration or a stop wakes the loop early.
//
// Lock order: m_handlersLock before a handler's own lock; m_stopLock is never
// held together with another lock.
class DSHeartbeatManager : public Support::ITask
{
public:
    // The longest sleep of the loop, in milliseconds, when the setting is
    // unset or unusable.
    static constexpr uint32_t DEFAULT_MAX_SLEEP_INTERVAL_MS = 30000;

    // Reads the maximum sleep from the driver-wide configuration.
    explicit DSHeartbeatManager(Support::ILogger& in_logger,
                                DSHeartbeatClock& in_clock = DSHeartbeatClock::GetSystemClock());

    // Stops the manager and deletes every handler still listed.
    ~DSHeartbeatManager() override;

    DSHeartbeatManager(const DSHeartbeatManager&) = delete;
    DSHeartbeatManager& operator=(const DSHeartbeatManager&) = delete;

    // The manager owns the handler from now on and hands it its logger.
    void RegisterHeartbeatHandler(Support::AutoPtr<DSHeartbeatHandler> in_handler);

    // Posts the loop to the runner. Once posted, Stop waits for the loop, also
    // when it has not begun yet. A failed post leaves the manager unposted
    // and propagates.
    void PostTo(Support::ITask::Runner& in_runner);

    // The loop; it ends only through Stop.
    void Run() override;

    // Ends the loop (an attempt in progress finishes first) and stops every
    // listed handler, which then logs to the manager's logger. On a manager
    // never posted nor run it only records the request: a later Run leaves
    // at once. Nothing when the loop has ended already.
    void Stop();

    uint32_t GetMaxSleepInterval() const { return m_maxSleepInterval; }

    // The maximum sleep in milliseconds for a value of the setting: its
    // seconds times 1000, at most 4294967295 (the longest timed wait). Empty
    // keeps the default; so do 0 (which would make the loop spin) and a value
    // that is no unsigned 32-bit number, each with a debug line.
    static uint32_t ToMaxSleepInterval(const std::string& in_setting, Support::ILogger& in_logger);

private:
    enum LoopState
    {
        LOOP_NOT_POSTED, // neither posted nor running: Stop need not wait
        LOOP_POSTED,     // Run is coming
        LOOP_RUNNING,
        LOOP_ENDED
    };

    // Under m_stopLock: true when the loop must leave, which then counts as
    // ended.
    bool LeaveIfStopRequested();

    // Records the stop request; true when a loop is posted or running, which
    // Stop must then wake and wait for.
    bool IsLoopToWaitFor();
    void WaitForLoopEnd();

    // One round: sends the handler that is due, or sleeps until one will be.
    void RunOnce();

    // Under m_handlersLock: takes out the last handler when it is due;
    // otherwise sets out_wait to the sleep until then.
    Support::AutoPtr<DSHeartbeatHandler> TakeDueHandler(uint32_t& out_wait);

    // Sends outside any list lock; puts the handler back while it is active,
    // deletes it otherwise.
    void SendAndPutBack(Support::AutoPtr<DSHeartbeatHandler> in_handler);

    // Appends and sorts. Never allocates (registration keeps room for the
    // handler out for its attempt), so a handler is never lost on the way back.
    void PutBack(Support::AutoPtr<DSHeartbeatHandler> in_handler);

    // Latest next send time first, so the handler due first is last.
    void SortHandlers();

    Support::ILogger* m_logger;
    DSHeartbeatClock& m_clock;
    const uint32_t m_maxSleepInterval;

    Support::AutoVector<DSHeartbeatHandler> m_handlers;
    Support::CriticalSection m_handlersLock;

    // Guards the two fields below; Stop waits on it for the loop's end.
    Support::ConditionVariable m_stopLock;
    bool m_isStopRequested;
    LoopState m_loopState;

    // Counting: each registration adds one early wake-up.
    Support::Semaphore m_wakeUp;
};

} // namespace DriverSupport
} // namespace Tavro
