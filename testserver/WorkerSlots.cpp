/*
 * Counts busy connections under one mutex; Acquire waits on the condition that Release and Stop
 * signal, and each slot taken needs one Release.
 */
#include "WorkerSlots.h"

namespace FerrowTestServer {

WorkerSlots::WorkerSlots(int limit, std::chrono::milliseconds loginTimeout)
    : m_limit(limit), m_loginTimeout(loginTimeout)
{
}

bool WorkerSlots::Acquire()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_limit <= 0)
    {
        return true;
    }
    // A stop also ends the wait, so m_stopping is tested again: with limit 2 and m_busy 1, a
    // stopping server still yields false.
    const bool free =
        m_freed.wait_for(lock, m_loginTimeout, [this] { return m_stopping || m_busy < m_limit; }) && !m_stopping;
    if (free)
    {
        ++m_busy;
    }
    else if (!m_stopping)
    {
        ++m_turnedAway;
    }
    return free;
}

void WorkerSlots::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a limit Acquire counted nothing, so nothing is given back.
    if (m_limit > 0 && m_busy > 0)
    {
        --m_busy;
        m_freed.notify_all();
    }
}

void WorkerSlots::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_freed.notify_all();
}

void WorkerSlots::Restart()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = false;
}

std::size_t WorkerSlots::TurnedAway() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_turnedAway;
}

} // namespace FerrowTestServer
