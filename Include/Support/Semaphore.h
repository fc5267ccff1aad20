#pragma once

#include <cstdint>
#include <pthread.h>

namespace Tavro {
namespace Support {

// A counting semaphore that starts at zero. Up and Down may come from any
// thread without an outside lock; an Up that comes before the matching Down
// stays in the count. Timed waits run on the monotonic clock.
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Increments the count and wakes one waiter, if any.
    void Up() const;

    // Waits until the count is positive, decrements it and returns true.
    bool Down() const;

    // True when the count was decremented within in_milliseconds, false when
    // the time-out passed first. 0 only takes a count that is already there.
    bool Down(unsigned int in_milliseconds) const;

private:
    mutable pthread_mutex_t m_mutex;
    mutable pthread_cond_t m_available;
    mutable uint64_t m_count;
};

} // namespace Support
} // namespace Tavro
