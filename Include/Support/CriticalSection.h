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

    void Enter();
    void Leave();

    /// Enters only when that needs no wait (the lock is free or held by
    /// this thread); false, with nothing changed, otherwise.
    bool TryEnter();

protected:
    // The platform mutex, for the condition variable built on this lock.
    pthread_mutex_t* GetPlatformMutex() const { return &m_mutex; }

private:
    mutable pthread_mutex_t m_mutex;
};

} // namespace Support
} // namespace Tavro
