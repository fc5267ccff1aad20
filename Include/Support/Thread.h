#pragma once

#include <pthread.h>

#include <cstdint>

#include "Support/ConditionVariable.h"
#include "Support/ITask.h"

namespace Tavro {
namespace Support {

class ReusedThreadPool;

// Told on the thread itself once DoExecute has returned.
class INotifiable
{
public:
    virtual ~INotifiable() = default;
    virtual void OnThreadFinished() = 0;
};

// The base of the program's long-lived threads. A subclass implements
// DoExecute, and DoStop when its work can be asked to end early. Start runs
// DoExecute on a new joinable thread, Stop asks it to end, Join waits for it.
// A joined thread may be started again.
//
// Given a pool, a run borrows one of the pool's workers instead of a new
// platform thread; Start, Stop, Join and IsRunning mean the same, Join
// waiting for the end of the run rather than of a thread.
//
// The base destructor joins, but by then the subclass's members are gone: a
// subclass whose DoExecute may still run calls Stop and Join in its own
// destructor.
class Thread
{
public:
    explicit Thread(INotifiable* in_notifiable = nullptr);

    // Runs on in_pool's workers when it is not null; the pool must outlive
    // every run of this thread (it stops the runs still going when it shuts
    // down).
    Thread(INotifiable* in_notifiable, ReusedThreadPool* in_pool);
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Raises "ThreadAlreadyStarted" while a run is in progress,
    // "ThreadCreationFailed" when the platform refuses a thread, and
    // "CannotPostTaskToInactiveThreadPool" when the pool has shut down. A
    // previous run that was stopped or has ended but was not joined is joined
    // first.
    void Start();

    // Calls DoStop when running and marks the thread as no longer running. It
    // does not wait for the thread.
    void Stop();

    // Waits until the thread has ended. Returns at once when there is no
    // thread; a second caller while another Join waits also waits for the end.
    // Raises "ThreadWaitFailed" (the thread stays joinable) when the wait fails.
    void Join();

    // Set by Start, cleared when DoExecute returns or by Stop.
    bool IsRunning() const;

    // The kernel's number for the calling thread (not the id of a Thread).
    static unsigned int GetThreadId();

    // Runs in_function(in_argument) on a detached thread. The function must
    // not let an exception escape.
    static void StartDetachedThread(void (*in_function)(void*), void* in_argument);

    // How many threads Start and StartDetachedThread have created in this
    // process: a way to see which work starts threads.
    static uint64_t GetStartedThreadCount();

protected:
    // The thread's work.
    virtual void DoExecute() = 0;

    // Runs on the caller's thread with the lock held: it only signals the
    // running DoExecute and must not wait for it.
    virtual void DoStop();

private:
    friend class ReusedThreadPool;

    // The pool's task for this thread's runs.
    class PooledRun : public ITask
    {
    public:
        explicit PooledRun(Thread& in_thread) : m_thread(in_thread) {}
        void Run() override;

    private:
        Thread& m_thread;
    };

    static void* StartThreadFunction(void* in_thread);

    // Start's work under the lock: the previous run joined, the new one
    // marked as begun.
    void BeginRunLocked();
    void StartPlatformThreadLocked();
    void StartOnPool();

    // A pooled run's end, told to Join: nothing touches the object after it.
    void EndPooledRun();

    void Execute();

    // Join's work; the caller holds the lock exactly once, which is left
    // while the thread is waited for.
    void JoinLocked();

    // Guards the fields below; joiners wait on it for a Join in progress.
    mutable ConditionVariable m_criticalSection;
    pthread_t m_thread;
    bool m_hasThread;
    pthread_attr_t m_threadAttributes;
    INotifiable* m_notifiable;
    bool m_isJoining;
    bool m_isRunning;
    ReusedThreadPool* m_pool;
    PooledRun m_pooledRun;
    // A pooled run has left Execute; m_hasThread stands for a run that was
    // begun and not yet joined.
    bool m_isPooledRunEnded;
};

} // namespace Support
} // namespace Tavro
