#include "Support/ReusedThreadPool.h"

#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Thread.h"

namespace Tavro {
namespace Support {

ReusedThreadPool::ReusedThreadPool() : m_isShutDown(false)
{
    m_workers.Start();
}

ReusedThreadPool::~ReusedThreadPool()
{
    Shutdown();
}

void ReusedThreadPool::Shutdown()
{
    {
        CriticalSectionLock lock(m_lock);
        if (m_isShutDown)
        {
            return;
        }
        m_isShutDown = true;
        // A run stays registered, and its thread alive, until it has left
        // its work: stopping it here cannot reach a freed thread.
        for (Thread* run : m_runs)
        {
            run->Stop();
        }
    }
    // Returns once every queued run has ended and every worker with it.
    m_workers.Stop();
}

uint32_t ReusedThreadPool::GetRunCount() const
{
    CriticalSectionLock lock(m_lock);
    return static_cast<uint32_t>(m_runs.size());
}

uint32_t ReusedThreadPool::GetIdleWorkerCount() const
{
    return m_workers.GetIdleThreadCount();
}

void ReusedThreadPool::Post(Thread& in_thread, ITask& in_run)
{
    CriticalSectionLock lock(m_lock);
    if (m_isShutDown)
    {
        TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"CannotPostTaskToInactiveThreadPool"));
    }
    m_runs.insert(&in_thread);
    try
    {
        m_workers.PostTask(in_run);
    }
    catch (...)
    {
        m_runs.erase(&in_thread);
        throw;
    }
}

void ReusedThreadPool::Forget(Thread& in_thread)
{
    CriticalSectionLock lock(m_lock);
    m_runs.erase(&in_thread);
}

} // namespace Support
} // namespace Tavro
