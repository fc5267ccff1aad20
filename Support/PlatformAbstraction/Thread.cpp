/*
 * Runs DoExecute either on a platform thread of its own or, when given a pool, as a run posted to
 * that pool. Start claims the object through BeginRunLocked, and both ways then meet in Execute,
 * which clears m_isRunning and tells the notifiable. m_hasThread outlives m_isRunning: it stays
 * set until a join, so a run that was stopped or has ended must still be joined, which the
 * destructor and the next Start do themselves. m_criticalSection guards these flags and also wakes
 * the joiners. Detached threads have no Thread object and share only the count of started threads.
 */
#include "Support/Thread.h"

#include <atomic>
#include <memory>
#include <typeinfo>
#include <unistd.h>

#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ReusedThreadPool.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Support {

namespace {

std::atomic<uint64_t>& StartedThreads()
{
    static std::atomic<uint64_t> started(0);
    return started;
}

void CountStartedThread()
{
    // Relaxed order is enough, because the count is a plain tally and no other data is published
    // through it.
    StartedThreads().fetch_add(1, std::memory_order_relaxed);
}

// Platform thread attributes, destroyed with the holder.
class ThreadAttributes
{
public:
    explicit ThreadAttributes(int in_detachState)
    {
        if (0 != pthread_attr_init(&m_attributes))
        {
            TAVROTHROW(ProductException(L"ThreadAttributeCreationFailed"));
        }
        if (0 != pthread_attr_setdetachstate(&m_attributes, in_detachState))
        {
            // The destructor does not run for an object whose constructor throws, so the
            // attributes are released by hand.
            pthread_attr_destroy(&m_attributes);
            TAVROTHROW(ProductException(L"ThreadAttributeCreationFailed"));
        }
    }

    ~ThreadAttributes() { pthread_attr_destroy(&m_attributes); }

    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;

    const pthread_attr_t* Get() const { return &m_attributes; }

private:
    pthread_attr_t m_attributes;
};

// Packs function and argument together, since pthread_create hands over a single pointer.
struct DetachedThreadParameters
{
    void (*m_function)(void*);
    void* m_argument;
};

void* RunDetachedThread(void* in_threadParameters)
{
    TAVRO_ASSERT(in_threadParameters);
    // Takes over what StartDetachedThread released, so the parameters are freed once the function
    // has returned.
    std::unique_ptr<DetachedThreadParameters> parameters(
        static_cast<DetachedThreadParameters*>(in_threadParameters));
    parameters->m_function(parameters->m_argument);
    return nullptr;
}

// The identity of the notifiable's dynamic type, to catch a notifiable that
// was destroyed while the thread ran.
const void* DynamicTypeOf(const INotifiable* in_notifiable)
{
    // Null is sorted out first because typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    return in_notifiable ? static_cast<const void*>(&typeid(*in_notifiable)) : nullptr;
}

} // namespace

Thread::Thread(INotifiable* in_notifiable) : Thread(in_notifiable, nullptr)
{
}

Thread::Thread(INotifiable* in_notifiable, ReusedThreadPool* in_pool)
    : m_thread(),
      m_hasThread(false),
      m_notifiable(in_notifiable),
      m_isJoining(false),
      m_isRunning(false),
      m_pool(in_pool),
      m_pooledRun(*this),
      m_isPooledRunEnded(true)
{
    if (0 != pthread_attr_init(&m_threadAttributes))
    {
        TAVROTHROW(ProductException(L"ThreadAttributeCreationFailed"));
    }
    if (0 != pthread_attr_setdetachstate(&m_threadAttributes, PTHREAD_CREATE_JOINABLE))
    {
        pthread_attr_destroy(&m_threadAttributes);
        TAVROTHROW(ProductException(L"ThreadAttributeCreationFailed"));
    }
}

// Derived members are already gone when this runs. A derived class whose run uses them must
// therefore join in its own destructor; the Join here comes too late for that.
Thread::~Thread()
{
    try
    {
        Join();
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(nullptr, "Tavro::Support", "Thread", "~Thread")
    CriticalSectionLock lock(m_criticalSection);
    pthread_attr_destroy(&m_threadAttributes);
}

void Thread::Start()
{
    if (nullptr != m_pool)
    {
        StartOnPool();
        return;
    }
    // Held until pthread_create has stored m_thread. Even a run that ends at once has to wait for
    // this lock in Execute, so it cannot change the flags before the start is complete.
    CriticalSectionLock lock(m_criticalSection);
    BeginRunLocked();
    StartPlatformThreadLocked();
}

void Thread::BeginRunLocked()
{
    // Loops because JoinLocked gives up the lock while it waits, so another caller may have
    // started a run in the meantime; the flags must be checked afresh.
    for (;;)
    {
        if (m_isRunning)
        {
            TAVROTHROW(ProductException(L"ThreadAlreadyStarted"));
        }
        if (!m_hasThread && !m_isJoining)
        {
            break;
        }
        // The previous run (stopped, or ended but not joined) is joined
        // first: its handle would be lost otherwise, two runs of DoExecute
        // would share this object, and a Join waiting on the old run would
        // clear the handle of the new one.
        JoinLocked();
    }
    m_hasThread = true;
    m_isRunning = true;
    m_isPooledRunEnded = false;
}

void Thread::StartPlatformThreadLocked()
{
    if (0 != pthread_create(&m_thread, &m_threadAttributes, StartThreadFunction, this))
    {
        // Withdraws the claim of BeginRunLocked, so that a later Join returns at once and Start
        // can be tried again.
        m_hasThread = false;
        m_isRunning = false;
        TAVROTHROW(ProductException(L"ThreadCreationFailed"));
    }
    CountStartedThread();
}

void Thread::StartOnPool()
{
    {
        CriticalSectionLock lock(m_criticalSection);
        BeginRunLocked();
    }
    // Posted without this thread's lock: the pool's shutdown stops runs
    // under the pool's lock, taking each thread's lock inside it.
    try
    {
        m_pool->Post(*this, m_pooledRun);
    }
    catch (...)
    {
        // The lock was free during Post, so a joiner may already be waiting for this run. Setting
        // m_isPooledRunEnded and notifying lets it go.
        CriticalSectionLock lock(m_criticalSection);
        m_isRunning = false;
        m_hasThread = false;
        m_isPooledRunEnded = true;
        m_criticalSection.NotifyAll();
        throw;
    }
}

void Thread::PooledRun::Run()
{
    m_thread.Execute();
    // Must come before EndPooledRun, after which a joiner may free the Thread that both calls
    // need.
    m_thread.m_pool->Forget(m_thread);
    m_thread.EndPooledRun();
}

void Thread::EndPooledRun()
{
    // Once the lock is left a joiner may free this object.
    CriticalSectionLock lock(m_criticalSection);
    m_isPooledRunEnded = true;
    m_criticalSection.NotifyAll();
}

// Only asks the run to end: IsRunning() is false afterwards although DoExecute may still be busy,
// so Join is what tells that it is over. DoStop is called with the lock held and must not wait for
// the run, which needs the same lock to finish.
void Thread::Stop()
{
    CriticalSectionLock lock(m_criticalSection);
    if (m_isRunning)
    {
        DoStop();
        m_isRunning = false;
    }
}

void Thread::Join()
{
    CriticalSectionLock lock(m_criticalSection);
    JoinLocked();
}

void Thread::JoinLocked()
{
    // A second joiner waits for the first one's outcome: returning at once
    // would let its caller free a thread that still runs.
    while (m_isJoining)
    {
        m_criticalSection.Wait();
    }
    if (!m_hasThread)
    {
        return;
    }
    if (nullptr != m_pool)
    {
        // The platform thread belongs to the pool and cannot be joined, so the flag stands for the
        // end of the run. It is checked in a loop because the same wake-up serves other waiters
        // too.
        while (!m_isPooledRunEnded)
        {
            m_criticalSection.Wait();
        }
        m_hasThread = false;
        return;
    }

    // Set before the lock is left, so that a second caller waits above; joining one pthread twice
    // at the same time is undefined.
    m_isJoining = true;
    const pthread_t thread = m_thread;
    // Execute takes this lock at its end, so holding it during pthread_join would deadlock. One
    // Leave has to free it, hence callers must hold it exactly once.
    m_criticalSection.Leave();
    const int res = pthread_join(thread, nullptr);
    m_criticalSection.Enter();

    m_isJoining = false;
    m_criticalSection.NotifyAll();
    // m_hasThread stays set after a failure, so a waiting or later joiner tries again.
    if (0 != res)
    {
        TAVROTHROW(ProductException(L"ThreadWaitFailed"));
    }
    m_hasThread = false;
}

bool Thread::IsRunning() const
{
    CriticalSectionLock lock(m_criticalSection);
    return m_isRunning;
}

// The kernel's id of the calling thread, not of the run this object stands for.
unsigned int Thread::GetThreadId()
{
    return static_cast<unsigned int>(gettid());
}

void Thread::StartDetachedThread(void (*in_function)(void*), void* in_argument)
{
    ThreadAttributes attributes(PTHREAD_CREATE_DETACHED);
    TAVRO_ASSERT(in_function);
    std::unique_ptr<DetachedThreadParameters> parameters(
        new DetachedThreadParameters{in_function, in_argument});
    pthread_t thread;
    if (0 != pthread_create(&thread, attributes.Get(), RunDetachedThread, parameters.get()))
    {
        TAVROTHROW(ProductException(L"ThreadCreationFailed"));
    }
    // The new thread owns the parameters now.
    parameters.release();
    CountStartedThread();
}

// Counts created platform threads, not runs: handing a run to a pool adds nothing by itself.
uint64_t Thread::GetStartedThreadCount()
{
    return StartedThreads().load(std::memory_order_relaxed);
}

void Thread::DoStop()
{
}

void* Thread::StartThreadFunction(void* in_thread)
{
    TAVRO_ASSERT(in_thread);
    static_cast<Thread*>(in_thread)->Execute();
    return nullptr;
}

void Thread::Execute()
{
    INotifiable* const notifiable = m_notifiable;
    const void* const vTable = DynamicTypeOf(notifiable);
    TAVRO_TRACE(2, "m_notifiable=%p vTable=%p", static_cast<void*>(notifiable), vTable);

    // An escaping exception only goes to the trace; the thread ends normally.
    try
    {
        DoExecute();
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(nullptr, "Tavro::Support", "Thread", "Execute")

    {
        // Cleared before the callback, so the notifiable sees IsRunning() as false, and the lock
        // is free again by then. The callback still runs on this thread, so it must not join or
        // destroy this object.
        CriticalSectionLock lock(m_criticalSection);
        m_isRunning = false;
    }

    if (m_notifiable != notifiable)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "m_notifiable was changed from %p to %p.",
                    static_cast<void*>(notifiable), static_cast<void*>(m_notifiable));
    }
    if (nullptr != notifiable)
    {
        const void* const vTableNow = DynamicTypeOf(notifiable);
        if (vTableNow != vTable)
        {
            tavro_abort(__func__, __FILE__, __LINE__, "VTable was changed from %p to %p.", vTable,
                        vTableNow);
        }
        notifiable->OnThreadFinished();
    }
}

} // namespace Support
} // namespace Tavro
