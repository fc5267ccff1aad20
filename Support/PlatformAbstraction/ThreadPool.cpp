#include "Support/ThreadPool.h"


#include "Support/AutoThreadEventHandler.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/Thread.h"
#include "Tools/trace.h"

#ifndef TAVRO_UINT32_MAX
#define TAVRO_UINT32_MAX UINT32_MAX
#endif

namespace Tavro {
namespace Support {

namespace {

// Counts a worker as idle for the extent of GetNextTask.
class NotifyThreadIdle
{
public:
    explicit NotifyThreadIdle(uint32_t& io_idleThreads) : m_idleThreads(io_idleThreads)
    {
        TAVRO_ASSERT(TAVRO_UINT32_MAX != m_idleThreads);
        ++m_idleThreads;
    }

    ~NotifyThreadIdle()
    {
        TAVRO_ASSERT(m_idleThreads);
        --m_idleThreads;
    }

    NotifyThreadIdle(const NotifyThreadIdle&) = delete;
    NotifyThreadIdle& operator=(const NotifyThreadIdle&) = delete;

private:
    uint32_t& m_idleThreads;
};

[[noreturn]] void AbortOnCurrentException(const char* in_function, int in_line)
{
    bool failed = false;
    const char* message = tavro_getCurrentExceptionMessageNoFail(&failed);
    tavro_abort(in_function, __FILE__, in_line, "Unexpected exception occurred: %s", message);
}

} // namespace

ThreadPool::ThreadPool() : ThreadPool(0)
{
}

ThreadPool::ThreadPool(unsigned int in_maxThreads)
    : m_pendingTasks(0),
      m_threadCount(0),
      m_arrivingThreads(0),
      m_idleThreads(0),
      m_startCount(0),
      m_maxThreads(in_maxThreads),
      m_isStopping(false),
      m_threadEventHandler(nullptr)
{
}

ThreadPool::~ThreadPool()
{
    // Workers still alive would run on freed memory: end them without
    // running what is queued.
    CriticalSectionLock lock(m_condition);
    m_tasks.clear();
    m_pendingTasks = 0;
    EndWorkers();
}

void ThreadPool::Start()
{
    CriticalSectionLock lock(m_condition);
    TAVRO_ASSERT(TAVRO_UINT32_MAX != m_startCount);
    ++m_startCount;
}

void ThreadPool::Stop()
{
    CriticalSectionLock lock(m_condition);
    TAVRO_ASSERT(m_startCount);
    if (0 == --m_startCount)
    {
        // Workers take every queued task before they see an empty queue, so
        // all tasks queued before this point run before Stop returns.
        EndWorkers();
    }
}

void ThreadPool::EndWorkers()
{
    m_isStopping = true;
    while (m_threadCount > 0)
    {
        // Granting again on every round keeps a wake-up that this wait took
        // from a worker from leaving that worker asleep.
        m_condition.NotifyAll();
        m_condition.Wait();
    }
    m_isStopping = false;
}

bool ThreadPool::IsStopped() const
{
    CriticalSectionLock lock(m_condition);
    return (0 == m_startCount) && !m_isStopping;
}

bool ThreadPool::CancelTask(ITask& in_task)
{
    CriticalSectionLock lock(m_condition);
    for (ITask*& entry : m_tasks)
    {
        if (entry == &in_task)
        {
            entry = nullptr;
            --m_pendingTasks;
            return true;
        }
    }
    return false;
}

uint32_t ThreadPool::GetIdleThreadCount() const
{
    CriticalSectionLock lock(m_condition);
    return m_idleThreads;
}

bool ThreadPool::IsSynchronous() const
{
    return false;
}

void ThreadPool::PostTask(ITask& in_task)
{
    DoPostTask(in_task);
}

void ThreadPool::SetThreadEventHandler(ThreadEventHandler in_handler)
{
    m_threadEventHandler.store(in_handler, std::memory_order_release);
}

ThreadEventHandler ThreadPool::GetThreadEventHandler() const
{
    return m_threadEventHandler.load(std::memory_order_acquire);
}

void ThreadPool::DoPostTask(ITask& in_task)
{
    CriticalSectionLock lock(m_condition);
    if (m_isStopping || (0 == m_startCount))
    {
        TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"CannotPostTaskToInactiveThreadPool"));
    }
    if (NeedsAnotherWorker() && MayStartAnotherWorker())
    {
        StartWorker();
    }
    m_tasks.push_front(&in_task);
    ++m_pendingTasks;
    if (m_idleThreads > 0)
    {
        m_condition.Notify();
    }
}

bool ThreadPool::NeedsAnotherWorker() const
{
    // Counting the task being posted. An idle worker that was already woken
    // for an earlier task is still counted idle, so counting only idle
    // workers would queue this task behind that one.
    const uint64_t waitingTasks = static_cast<uint64_t>(m_pendingTasks) + 1;
    const uint64_t freeWorkers = static_cast<uint64_t>(m_idleThreads) + m_arrivingThreads.load();
    return waitingTasks > freeWorkers;
}

bool ThreadPool::MayStartAnotherWorker() const
{
    // With no limit (0) the subtraction wraps to the largest value.
    return (m_maxThreads - 1u >= m_threadCount) && (TAVRO_UINT32_MAX != m_threadCount);
}

void ThreadPool::StartWorker()
{
    try
    {
        Thread::StartDetachedThread(RunTaskThreadFunction, this);
    }
    catch (...)
    {
        // With no worker waiting for tasks the new one was needed: the failure
        // is the caller's, and nothing is queued. With one waiting, the pool
        // only tried to grow early; the task still runs, only later.
        if (0 == m_idleThreads)
        {
            throw;
        }
        TAVRO_TRACE(1, "Could not start another worker; the task waits for a busy one.");
        return;
    }
    ++m_threadCount;
    ++m_arrivingThreads;
}

void ThreadPool::RunTaskThreadFunction(void* in_parameters)
{
    TAVRO_ASSERT(in_parameters);
    try
    {
        AutoThreadEventHandler threadEvents;
        static_cast<ThreadPool*>(in_parameters)->RunTasks();
    }
    catch (...)
    {
        AbortOnCurrentException(__func__, __LINE__);
    }
}

void ThreadPool::RunTasks()
{
    while (ITask* task = GetNextTask())
    {
        try
        {
            task->Run();
        }
        catch (...)
        {
            TAVRO_TRACE(1, "ITask::Run() threw an exception!");
            AbortOnCurrentException(__func__, __LINE__);
        }
        ++m_arrivingThreads;
    }

    // Once the count reaches 0 and the lock is left, Stop may return and the
    // pool may be gone: nothing touches it afterwards.
    CriticalSectionLock lock(m_condition);
    if (0 == --m_threadCount)
    {
        m_condition.Notify();
    }
}

ITask* ThreadPool::GetNextTask()
{
    CriticalSectionLock lock(m_condition);
    // From arriving to idle within one hold of the lock, so a poster never
    // sees this worker as neither.
    TAVRO_ASSERT(m_arrivingThreads.load());
    --m_arrivingThreads;
    NotifyThreadIdle idle(m_idleThreads);
    for (;;)
    {
        while (!m_tasks.empty())
        {
            ITask* task = m_tasks.back();
            m_tasks.pop_back();
            if (nullptr != task)
            {
                --m_pendingTasks;
                return task;
            }
        }
        if (m_isStopping)
        {
            return nullptr;
        }
        m_condition.Wait();
    }
}

} // namespace Support
} // namespace Tavro
