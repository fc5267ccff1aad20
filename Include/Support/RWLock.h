#pragma once

#include <pthread.h>

namespace Tavro {
namespace Support {

// A reader/writer lock: any number of readers or one writer. It keeps the
// platform's default preference (readers), so a thread that already reads
// may take the lock for reading again while a writer waits.
class RWLock
{
public:
    RWLock();
    ~RWLock();

    RWLock(const RWLock&) = delete;
    RWLock& operator=(const RWLock&) = delete;

    void AcquireRead() const;
    void ReleaseRead() const;
    void AcquireWrite() const;
    void ReleaseWrite() const;

private:
    mutable pthread_rwlock_t m_rwLock;
};

} // namespace Support
} // namespace Tavro
