#pragma once

#include "DriverSupport/DSHeartbeatClock.h"
#include "DriverSupport/DSHeartbeatHandler.h"
#include "Support/AutoPtr.h"
#include "Support/ConditionVariable.h"
#include "Support/CriticalSection.h"
#include "Support/ITask.h"
#include "Support/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

// Runs any number of heartbeat handlers on one thread (its Run, posted to a
// pool): always the handler due first, each attempt without a list lock
// held, then a sleep until the next one is due, at most the maximum sleep
// ("HeartBeatManagerMaxSleepInterval" seconds, 30 by default). A
// registration of a handler due before that sleep ends, or a stop, wakes the
// loop early.
//
// The handlers are kept in a schedule ordered by due time, computed once as a
// handler enters it (registration, return from an attempt), so that
// registering, taking the first and removing cost O(log n) and no comparison
// locks or logs. A handler its owner stops leaves the schedule at once (or
// right after its attempt in progress), not at its next due time.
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

    // Called by a handler's Stop once no attempt runs: deletes the handler of
    // that registration when listed, or has the loop delete it once its
    // attempt in progress returns. Nothing for a handler deleted already.
    void ReleaseStoppedHandler(uint64_t in_registration);

    // How many handlers the manager holds, the one out for its attempt
    // included.
    size_t GetHandlerCount();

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

    // Marks the handler out for its send released; false when it is not out.
    bool MarkOutHandlerReleased(uint64_t in_registration);

    // Records the stop request; true when a loop is posted or running, which
    // Stop must then wake and wait for.
    bool IsLoopToWaitFor();
    void WaitForLoopEnd();

    // The order of the schedule: due time, then registration, which also
    // tells apart handlers due together.
    struct ScheduleKey
    {
        uint64_t m_dueTime;
        uint64_t m_registration;

        bool operator<(const ScheduleKey& in_other) const
        {
            return (m_dueTime != in_other.m_dueTime) ? (m_dueTime < in_other.m_dueTime)
                                                     : (m_registration < in_other.m_registration);
        }
    };
    using Schedule = std::map<ScheduleKey, std::unique_ptr<DSHeartbeatHandler>>;

    // One round: sends the handler that is due, or sleeps until one will be.
    void RunOnce();

    // Under m_handlersLock: takes out the first handler when it is due;
    // otherwise sets out_wait to the sleep until then.
    Schedule::node_type TakeDueHandler(uint32_t& out_wait);

    // Sends outside any list lock; puts the handler back while it is active,
    // deletes it otherwise.
    void SendAndPutBack(Schedule::node_type in_entry);

    // Re-enters the schedule at its new due time, or deletes the handler when
    // it is no longer active or was released during its attempt. Never
    // allocates (the entry is moved, not copied), so a handler is never lost
    // on the way back.
    void PutBack(Schedule::node_type in_entry, bool in_isActive);

    // Under m_handlersLock: moves a listed entry to its new due time.
    void Reschedule(Schedule::iterator in_entry, uint64_t in_dueTime);

    Support::ILogger* m_logger;
    DSHeartbeatClock& m_clock;
    const uint32_t m_maxSleepInterval;

    // Under m_handlersLock: the handlers in order of due time and the due
    // time of each registration listed.
    Schedule m_handlers;
    std::unordered_map<uint64_t, uint64_t> m_dueTimes;
    uint64_t m_lastRegistration;
    // The registration of the handler the loop is sending, 0 when none, or
    // OUT_RELEASED once that handler was stopped during its send. Atomic, so
    // that a handler stopping itself inside its own send (holding its lock)
    // never waits for the list lock, which the loop takes before handler
    // locks.
    std::atomic<uint64_t> m_registrationOut;
    // Under m_handlersLock: when the loop's coming or current sleep ends (0:
    // it looks at the schedule first; the largest value: unknown).
    uint64_t m_sleepEnd;
    Support::CriticalSection m_handlersLock;

    // Guards the two fields below; Stop waits on it for the loop's end.
    Support::ConditionVariable m_stopLock;
    bool m_isStopRequested;
    LoopState m_loopState;

    // Counting: each registration due before the sleep ends adds one early
    // wake-up.
    Support::Semaphore m_wakeUp;
};

} // namespace DriverSupport
} // namespace Tavro
