#pragma once

#include <cstdint>
#include <ctime>

#include "Support/CriticalSection.h"

namespace Tavro {
namespace Support {

// A condition variable that carries its own lock (the CriticalSection base),
// which callers hold around every call:
//
//     CriticalSectionLock lock(cv);
//     while (!condition) cv.Wait();
//
// The caller holds the lock exactly once around a wait: a wait releases one
// level of the recursive lock only.
//
// Spurious wake-ups are filtered by counting granted wake-ups: a notification
// with no thread waiting is not remembered, never more wake-ups are granted
// than there are waiters, and no waiter returns from Wait (or with true from
// the timed Wait) without a grant. Deadlines run on the monotonic clock, so
// setting the wall clock neither shortens nor stretches a wait.
class ConditionVariable : public CriticalSection
{
public:
    ConditionVariable();
    ~ConditionVariable() override;

    // Blocks until a wake-up is granted; returns with the lock held again.
    void Wait() const;

    // Waits at most in_milliseconds; 0 waits without a time-out as Wait() does.
    // True when a wake-up was taken, false when the time-out passed first.
    bool Wait(unsigned int in_milliseconds) const;

    // Grants one wake-up to a waiter that has none yet.
    void Notify() const;

    // Grants a wake-up to every thread now waiting.
    void NotifyAll() const;

private:
    bool TakeGrant() const;

    mutable pthread_cond_t m_condVariable;
    mutable uint32_t m_waitingCount;
    mutable uint32_t m_grantedCount;
};

// The absolute time in_milliseconds after in_start, with the nanoseconds
// carried into the seconds.
timespec AddMilliseconds(const timespec& in_start, unsigned int in_milliseconds);

// The monotonic-clock deadline in_milliseconds from now.
timespec MonotonicDeadline(unsigned int in_milliseconds);

} // namespace Support
} // namespace Tavro
