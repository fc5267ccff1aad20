#pragma once

#include <pthread.h>

namespace Tavro {
namespace Support {

// A recursive mutex: the thread that holds it may enter again, and leaves as
// often as it entered. Code that calls back into its own class under the lock
// (the settings reader, the connection and statement entry points) relies on
// that.
class CriticalSection
{
public:
    CriticalSection();
    virtual ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Taken and left many times by every statement: inline, with the
    // failure, which ends the process, out of line.
    void Enter()
    {
        if (0 != pthread_mutex_lock(&m_mutex))
        {
            AbortOnFailure("pthread_mutex_lock");
        }
    }
    void Leave()
    {
        if (0 != pthread_mutex_unlock(&m_mutex))
        {
            AbortOnFailure("pthread_mutex_unlock");
        }
    }

    /// Enters only when that needs no wait (the lock is free or held by
    /// this thread); false, with nothing changed, otherwise.
    bool TryEnter();

protected:
    // The platform mutex, for the condition variable built on this lock.
    pthread_mutex_t* GetPlatformMutex() const { return &m_mutex; }

private:
    [[noreturn]] static void AbortOnFailure(const char* in_call);

    mutable pthread_mutex_t m_mutex;
};

} // namespace Support
} // namespace Tavro
