#include "driver/HiveClient/DruneInterruptibleWait.h"

#include <sys/socket.h>

namespace Tavro {
namespace Drune {

void DruneInterruptibleWait::Begin(bool in_canShutDown)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_isRunning = true;
    m_canShutDown = in_canShutDown;
    m_socket = -1;
    m_outcome = Outcome();
}

DruneInterruptibleWait::Outcome DruneInterruptibleWait::End()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_isRunning = false;
    m_socket = -1;
    const Outcome outcome = m_outcome;
    m_outcome = Outcome();
    return outcome;
}

bool DruneInterruptibleWait::IsRunning()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_isRunning;
}

void DruneInterruptibleWait::Interrupt()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_isRunning)
    {
        return;
    }
    m_outcome.isMarked = true;
    ShutDownLocked();
}

void DruneInterruptibleWait::Opened(int in_socket)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_isRunning || !m_canShutDown)
    {
        return;
    }
    m_socket = in_socket;
    // A cancel that came before the socket was there ends the wait on it
    // before the first byte.
    if (m_outcome.isMarked)
    {
        ShutDownLocked();
    }
}

void DruneInterruptibleWait::Closing(int in_socket)
{
    // The descriptor may soon name another thread's socket.
    std::lock_guard<std::mutex> lock(m_lock);
    if (in_socket == m_socket)
    {
        m_socket = -1;
    }
}

void DruneInterruptibleWait::ShutDownLocked()
{
    if (m_socket < 0)
    {
        return;
    }
    // The blocked read or handshake returns at once; the socket stays open
    // until its owner closes it.
    ::shutdown(m_socket, SHUT_RDWR);
    m_outcome.isShutDown = true;
}

} // namespace Drune
} // namespace Tavro
