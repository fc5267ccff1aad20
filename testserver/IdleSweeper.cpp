/*
 * Runs a background thread that calls CloseIdle once per interval, until Stop sets a flag under
 * the mutex, wakes the thread and joins it.
 */
#include "IdleSweeper.h"

#include <chrono>

namespace FerrowTestServer {

IdleSweeper::~IdleSweeper()
{
    Stop();
}

void IdleSweeper::Start()
{
    const SessionRules& rules = m_state.Options().sessions;
    const bool anyTimeout = rules.idleSessionTimeoutMs > 0 || rules.idleOperationTimeoutMs != 0;
    if (m_thread.joinable() || rules.checkIntervalMs <= 0 || !anyTimeout)
    {
        return;
    }
    m_stopping = false;
    m_thread = std::thread([this, interval = rules.checkIntervalMs] { Run(interval); });
}

void IdleSweeper::Stop()
{
    if (!m_thread.joinable())
    {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void IdleSweeper::Run(std::int64_t intervalMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_stopping; }))
    {
        // Released during the sweep so that Stop can set its flag meanwhile; the next wait sees
        // the flag at once and ends the loop.
        lock.unlock();
        m_state.CloseIdle();
        lock.lock();
    }
}

} // namespace FerrowTestServer
