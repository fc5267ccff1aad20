#pragma once

#include <cstdint>
#include <unordered_set>

#include "Support/CriticalSection.h"
#include "Support/ThreadPool.h"

namespace Tavro {
namespace Support {

class ITask;
class Thread;

// Workers kept for the runs of Thread objects built over this pool, so that
// a thread started for every statement costs no platform thread: the pool
// grows to the most runs ever going at once, and an ended run's worker
// takes the next one.
//
// Shutdown stops every run still going (Thread::Stop, so that a run waiting
// for work wakes up and ends) and waits until every worker has ended; a run
// inside a blocking call ends when that call returns. Starting a thread on
// the pool afterwards raises "CannotPostTaskToInactiveThreadPool".
class ReusedThreadPool
{
public:
    ReusedThreadPool();

    // Shuts down first.
    ~ReusedThreadPool();

    ReusedThreadPool(const ReusedThreadPool&) = delete;
    ReusedThreadPool& operator=(const ReusedThreadPool&) = delete;

    // Idempotent. Call it without holding a lock that a run may take.
    void Shutdown();

    // Runs going or waiting for a worker.
    uint32_t GetRunCount() const;

    // Workers now waiting for a run.
    uint32_t GetIdleWorkerCount() const;

private:
    friend class Thread;

    // Registers the run of in_thread and queues its task.
    void Post(Thread& in_thread, ITask& in_run);

    // The run of in_thread has left its work; called on the worker before
    // the run's end is told to its joiners.
    void Forget(Thread& in_thread);

    // Guards the runs and the flag; Thread::Stop is called under it, so a
    // thread's own lock is never held while this one is taken.
    mutable CriticalSection m_lock;
    std::unordered_set<Thread*> m_runs;
    bool m_isShutDown;
    ThreadPool m_workers;
};

} // namespace Support
} // namespace Tavro
