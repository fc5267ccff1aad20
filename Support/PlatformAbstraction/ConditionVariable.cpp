#include "Support/ConditionVariable.h"

#include <cerrno>
#include <new>

#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Support {

namespace {

constexpr long NANOSECONDS_PER_SECOND = 1000000000L;
constexpr long NANOSECONDS_PER_MILLISECOND = 1000000L;

// A condition variable whose timed waits measure against the monotonic clock.
int InitMonotonicCondition(pthread_cond_t& io_condition)
{
    pthread_condattr_t attributes;
    int res = pthread_condattr_init(&attributes);
    if (0 != res)
    {
        return res;
    }
    res = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    if (0 == res)
    {
        res = pthread_cond_init(&io_condition, &attributes);
    }
    pthread_condattr_destroy(&attributes);
    return res;
}

} // namespace

timespec AddMilliseconds(const timespec& in_start, unsigned int in_milliseconds)
{
    timespec deadline;
    deadline.tv_sec = in_start.tv_sec + static_cast<time_t>(in_milliseconds / 1000);
    long nanoseconds =
        static_cast<long>(in_milliseconds % 1000) * NANOSECONDS_PER_MILLISECOND + in_start.tv_nsec;
    deadline.tv_sec += static_cast<time_t>(nanoseconds / NANOSECONDS_PER_SECOND);
    deadline.tv_nsec = nanoseconds % NANOSECONDS_PER_SECOND;
    return deadline;
}

timespec MonotonicDeadline(unsigned int in_milliseconds)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return AddMilliseconds(now, in_milliseconds);
}

ConditionVariable::ConditionVariable() : m_waitingCount(0), m_grantedCount(0)
{
    const int res = InitMonotonicCondition(m_condVariable);
    if (0 != res)
    {
        errno = res;
        TAVRO_TRACE(1, "pthread_cond_init() failed:");
        TAVROTHROW(std::bad_alloc());
    }
}

ConditionVariable::~ConditionVariable()
{
    TAVRO_ASSERT(!pthread_cond_destroy(&m_condVariable));
}

bool ConditionVariable::TakeGrant() const
{
    if (0 == m_grantedCount)
    {
        return false;
    }
    --m_grantedCount;
    --m_waitingCount;
    return true;
}

void ConditionVariable::Wait() const
{
    ++m_waitingCount;
    for (;;)
    {
        const int res = pthread_cond_wait(&m_condVariable, GetPlatformMutex());
        if (0 != res)
        {
            tavro_abort(__func__, __FILE__, __LINE__, "pthread_cond_wait() failed: (%d) %s", res,
                        tavro_strerror(res).c_str());
        }
        // Without a grant the wake-up was spurious or another waiter took it.
        if (TakeGrant())
        {
            return;
        }
    }
}

bool ConditionVariable::Wait(unsigned int in_milliseconds) const
{
    if (0 == in_milliseconds)
    {
        Wait();
        return true;
    }

    const timespec deadline = MonotonicDeadline(in_milliseconds);
    ++m_waitingCount;
    for (;;)
    {
        const int res = pthread_cond_timedwait(&m_condVariable, GetPlatformMutex(), &deadline);
        if ((0 != res) && (ETIMEDOUT != res))
        {
            tavro_abort(__func__, __FILE__, __LINE__, "pthread_cond_timedwait() failed: (%d) %s", res,
                        tavro_strerror(res).c_str());
        }
        // A wake-up granted while the time ran out is taken rather than left
        // behind: left in the count it would outnumber the waiters and let a
        // later Wait return without any notification, and the notification
        // meant for this waiter would be lost.
        if (TakeGrant())
        {
            return true;
        }
        if (ETIMEDOUT == res)
        {
            --m_waitingCount;
            return false;
        }
    }
}

void ConditionVariable::Notify() const
{
    if (m_waitingCount > m_grantedCount)
    {
        ++m_grantedCount;
    }
    TAVRO_ASSERT(!pthread_cond_signal(&m_condVariable));
}

void ConditionVariable::NotifyAll() const
{
    m_grantedCount = m_waitingCount;
    TAVRO_ASSERT(!pthread_cond_broadcast(&m_condVariable));
}

} // namespace Support
} // namespace Tavro
