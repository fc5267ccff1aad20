#pragma once

#include <pthread.h>

#include <cstdint>

#include "Support/ConditionVariable.h"

namespace Tavro {
namespace Support {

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
// The base destructor joins, but by then the subclass's members are gone: a
// subclass whose DoExecute may still run calls Stop and Join in its own
// destructor.
class Thread
{
public:
    explicit Thread(INotifiable* in_notifiable = nullptr);
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Raises "ThreadAlreadyStarted" while a run is in progress and
    // "ThreadCreationFailed" when the platform refuses a thread. A previous
    // run that was stopped or has ended but was not joined is joined first.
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
    static void* StartThreadFunction(void* in_thread);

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
};

} // namespace Support
} // namespace Tavro
