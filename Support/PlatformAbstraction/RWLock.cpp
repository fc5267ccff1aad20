#include "Support/RWLock.h"

#include <cerrno>
#include <new>

#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Support {

RWLock::RWLock()
{
    const int res = pthread_rwlock_init(&m_rwLock, nullptr);
    if (0 != res)
    {
        errno = res;
        TAVRO_TRACE(1, "pthread_rwlock_init() failed:");
        TAVROTHROW(std::bad_alloc());
    }
}

RWLock::~RWLock()
{
    const int res = pthread_rwlock_destroy(&m_rwLock);
    if (0 != res)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "pthread_rwlock_destroy() failed with %d", res);
    }
}

void RWLock::AcquireRead() const
{
    const int res = pthread_rwlock_rdlock(&m_rwLock);
    if (0 != res)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "pthread_rwlock_rdlock() failed with %d", res);
    }
}

void RWLock::ReleaseRead() const
{
    const int res = pthread_rwlock_unlock(&m_rwLock);
    if (0 != res)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "pthread_rwlock_unlock() failed with %d", res);
    }
}

void RWLock::AcquireWrite() const
{
    const int res = pthread_rwlock_wrlock(&m_rwLock);
    if (0 != res)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "pthread_rwlock_wrlock() failed with %d", res);
    }
}

void RWLock::ReleaseWrite() const
{
    // One platform unlock serves both kinds of hold.
    ReleaseRead();
}

} // namespace Support
} // namespace Tavro
