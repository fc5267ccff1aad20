// Synchronisation helpers for the lock and thread tests: tests rendezvous on
// these instead of sleeping, and bound every wait so a fault fails the test
// rather than hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <future>
#include <mutex>

namespace ThreadsTest {

// Generous bound for something that must happen; a failing test waits this long.
constexpr std::chrono::seconds MUST_HAPPEN{10};

// How long something that must not happen is watched for.
constexpr std::chrono::milliseconds MUST_NOT_HAPPEN{60};

// Counts down to zero once; waiters are released at zero.
class Latch
{
public:
    explicit Latch(size_t in_count) : m_count(in_count) {}

    void CountDown()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if ((m_count > 0) && (0 == --m_count))
        {
            m_zero.notify_all();
        }
    }

    // False when the count did not reach zero in time.
    bool Wait(std::chrono::milliseconds in_timeout = MUST_HAPPEN)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_zero.wait_for(lock, in_timeout, [this] { return 0 == m_count; });
    }

    // Counts down and waits for the others.
    bool ArriveAndWait()
    {
        CountDown();
        return Wait();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_zero;
    size_t m_count;
};

template <class T>
bool IsReadySoon(const std::future<T>& in_future)
{
    return std::future_status::ready == in_future.wait_for(MUST_HAPPEN);
}

// Watches the future for a short while; true when it stayed pending.
template <class T>
bool StaysPending(const std::future<T>& in_future)
{
    return std::future_status::timeout == in_future.wait_for(MUST_NOT_HAPPEN);
}

} // namespace ThreadsTest
