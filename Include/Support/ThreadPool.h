#pragma once

#include <atomic>
#include <cstdint>
#include <deque>

#include "Support/ConditionVariable.h"
#include "Support/ITask.h"

namespace Tavro {
namespace Support {

// What the driver's event handler is told: a pool worker thread begins or
// is about to end (sent by the pool, with a null argument), and an ODBC
// function starts on an environment, connection or statement (with its DSI
// object) or ends (with the function's SQL_API_ number), sent by the ODBC
// layer through the same handler.
enum ThreadEventID
{
    THREAD_EVENT_STARTED = 0,
    THREAD_EVENT_ENDING = 1,
    THREAD_EVENT_ENVIRONMENT_FUNCTION_START = 2,
    THREAD_EVENT_CONNECTION_FUNCTION_START = 3,
    THREAD_EVENT_STATEMENT_FUNCTION_START = 4,
    THREAD_EVENT_FUNCTION_END = 5
};

typedef void (*ThreadEventHandler)(ThreadEventID, void*);

// Runs posted tasks first in, first out on worker threads started on demand,
// up to an optional maximum. Switched on and off by counted Start and Stop
// calls; posting is accepted only while started. Tasks of one pool may run at
// the same time on different workers.
//
// A worker is started whenever the queued, uncancelled tasks outnumber the
// workers that are idle or on their way to the queue (just started, or just
// done with a task), so a task never waits behind another one while the pool
// may still grow, and a worker about to come back is not doubled by a new
// one. Idle workers wait on the condition and end only at shutdown.
class ThreadPool : public ITask::Runner
{
public:
    // Without a thread limit.
    ThreadPool();

    // At most in_maxThreads workers; 0 means no limit.
    explicit ThreadPool(unsigned int in_maxThreads);

    // Tasks still queued are neither run nor deleted. Workers still alive
    // (the pool was not stopped) are ended and waited for first.
    ~ThreadPool() override;

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Counts one more start.
    void Start();

    // Counts one start less; the last one waits until every task queued
    // before it has run and every worker has ended.
    void Stop();

    // No start is counted and no shutdown is in progress.
    bool IsStopped() const;

    // Workers now waiting for a task. A worker leaves the pool's lock only
    // inside its wait, so under the lock every idle worker is asleep or
    // being woken.
    uint32_t GetIdleThreadCount() const;

    // False when no one took the task yet and it is now withdrawn.
    bool CancelTask(ITask& in_task) override;

    bool IsSynchronous() const override;

    // Raises "CannotPostTaskToInactiveThreadPool" unless started and not
    // stopping.
    void PostTask(ITask& in_task) override;

    // Set once at start-up, before any worker exists.
    void SetThreadEventHandler(ThreadEventHandler in_handler);
    ThreadEventHandler GetThreadEventHandler() const;

private:
    void DoPostTask(ITask& in_task);
    bool NeedsAnotherWorker() const;
    bool MayStartAnotherWorker() const;
    void StartWorker();
    void EndWorkers();

    static void RunTaskThreadFunction(void* in_parameters);
    void RunTasks();

    // The next task, or null when the worker is to end. Each call ends one
    // arrival: the worker goes from arriving to idle in one hold of the lock.
    ITask* GetNextTask();

    // Tasks are added at the front and taken from the back. A cancelled entry
    // is null and stays until a worker drops it.
    std::deque<ITask*> m_tasks;
    uint32_t m_pendingTasks;     // non-null entries of m_tasks
    uint32_t m_threadCount;      // workers alive
    // Workers started, or done with a task, that have not asked for the next
    // one yet. Atomic because a worker counts itself in after a task without
    // the lock; every other access holds it.
    std::atomic<uint32_t> m_arrivingThreads;
    uint32_t m_idleThreads;      // workers inside GetNextTask
    mutable ConditionVariable m_condition; // its lock guards every field above and below
    uint32_t m_startCount;
    uint32_t m_maxThreads;
    bool m_isStopping;
    std::atomic<ThreadEventHandler> m_threadEventHandler;
};

} // namespace Support
} // namespace Tavro
