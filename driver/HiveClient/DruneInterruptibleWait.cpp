#include "driver/HiveClient/DruneInterruptibleWait.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tavro {
namespace Drune {

DruneInterruptibleWait::DruneInterruptibleWait() : m_wakeUp(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Without a descriptor (none left to the process) a cancel still marks
    // the call and shuts down the sockets it opened; its reply is awaited.
}

DruneInterruptibleWait::~DruneInterruptibleWait()
{
    if (m_wakeUp >= 0)
    {
        ::close(m_wakeUp);
    }
}

void DruneInterruptibleWait::Begin(bool in_canShutDown)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_isRunning = true;
    m_canShutDown = in_canShutDown;
    m_socket = -1;
    m_outcome = Outcome();
    ClearWakeUp();
}

DruneInterruptibleWait::Outcome DruneInterruptibleWait::End()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_isRunning = false;
    m_canShutDown = false;
    m_socket = -1;
    const Outcome outcome = m_outcome;
    m_outcome = Outcome();
    ClearWakeUp();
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
    EndWaitsLocked();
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
        EndWaitsLocked();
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

int DruneInterruptibleWait::WakeUpDescriptor() const
{
    return m_canShutDown.load() ? m_wakeUp : -1;
}

void DruneInterruptibleWait::EndWaitsLocked()
{
    if (!m_canShutDown.load())
    {
        return;
    }
    m_outcome.isWaitEnded = true;
    if (m_wakeUp >= 0)
    {
        const uint64_t one = 1;
        // A full counter is already awake.
        (void)!::write(m_wakeUp, &one, sizeof(one));
        m_isWakeUpWritten = true;
    }
    if (m_socket >= 0)
    {
        // A handshake of a socket the call opened returns at once; the
        // socket stays open until its owner closes it.
        ::shutdown(m_socket, SHUT_RDWR);
        m_outcome.isOpenedSocketShutDown = true;
    }
}

void DruneInterruptibleWait::ClearWakeUp()
{
    // Only a cancel writes the descriptor, under the lock: a call no cancel
    // reached makes no read of it.
    if (m_wakeUp < 0 || !m_isWakeUpWritten)
    {
        return;
    }
    m_isWakeUpWritten = false;
    uint64_t count = 0;
    while (::read(m_wakeUp, &count, sizeof(count)) < 0 && EINTR == errno)
    {
    }
}

} // namespace Drune
} // namespace Tavro
