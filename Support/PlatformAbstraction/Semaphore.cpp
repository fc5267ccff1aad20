#include "Support/Semaphore.h"

#include <cerrno>

#include "Support/ConditionVariable.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace Support {

namespace {

void CheckPlatformCall(int in_result, const char* in_call, const char* in_function, int in_line)
{
    if (0 != in_result)
    {
        tavro_abort(in_function, __FILE__, in_line, "%s failed: (%d) %s", in_call, in_result,
                    tavro_strerror(in_result).c_str());
    }
}

#define SEMAPHORE_CHECK(call) CheckPlatformCall((call), #call, __func__, __LINE__)

// Holds the semaphore's mutex for a block.
class MutexHold
{
public:
    explicit MutexHold(pthread_mutex_t& in_mutex) : m_mutex(in_mutex)
    {
        SEMAPHORE_CHECK(pthread_mutex_lock(&m_mutex));
    }
    ~MutexHold() { SEMAPHORE_CHECK(pthread_mutex_unlock(&m_mutex)); }

    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    pthread_mutex_t& m_mutex;
};

} // namespace

Semaphore::Semaphore() : m_count(0)
{
    SEMAPHORE_CHECK(pthread_mutex_init(&m_mutex, nullptr));
    pthread_condattr_t attributes;
    SEMAPHORE_CHECK(pthread_condattr_init(&attributes));
    SEMAPHORE_CHECK(pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC));
    SEMAPHORE_CHECK(pthread_cond_init(&m_available, &attributes));
    pthread_condattr_destroy(&attributes);
}

Semaphore::~Semaphore()
{
    pthread_cond_destroy(&m_available);
    pthread_mutex_destroy(&m_mutex);
}

void Semaphore::Up() const
{
    MutexHold hold(m_mutex);
    ++m_count;
    SEMAPHORE_CHECK(pthread_cond_signal(&m_available));
}

bool Semaphore::Down() const
{
    MutexHold hold(m_mutex);
    while (0 == m_count)
    {
        SEMAPHORE_CHECK(pthread_cond_wait(&m_available, &m_mutex));
    }
    --m_count;
    return true;
}

bool Semaphore::Down(unsigned int in_milliseconds) const
{
    if (0 == in_milliseconds)
    {
        // No clock read and no timed wait, which would enter the kernel:
        // callers poll with it.
        MutexHold hold(m_mutex);
        if (0 == m_count)
        {
            return false;
        }
        --m_count;
        return true;
    }
    // The deadline is split into seconds and nanoseconds, so long time-outs
    // cannot overflow.
    const timespec deadline = MonotonicDeadline(in_milliseconds);
    MutexHold hold(m_mutex);
    while (0 == m_count)
    {
        const int res = pthread_cond_timedwait(&m_available, &m_mutex, &deadline);
        if (ETIMEDOUT == res)
        {
            break;
        }
        SEMAPHORE_CHECK(res);
    }
    if (0 == m_count)
    {
        return false;
    }
    --m_count;
    return true;
}

} // namespace Support
} // namespace Tavro
