#include "Support/CriticalSection.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace Support {

namespace {

int InitRecursiveMutex(pthread_mutex_t& io_mutex)
{
    pthread_mutexattr_t attributes;
    int res = pthread_mutexattr_init(&attributes);
    if (0 != res)
    {
        return res;
    }
    res = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (0 == res)
    {
        res = pthread_mutex_init(&io_mutex, &attributes);
    }
    pthread_mutexattr_destroy(&attributes);
    return res;
}

} // namespace

CriticalSection::CriticalSection()
{
    const int res = InitRecursiveMutex(m_mutex);
    TAVRO_ASSERT(0 == res);
}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy(&m_mutex);
}

void CriticalSection::AbortOnFailure(const char* in_call)
{
    tavro_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s succeeds", in_call);
}

bool CriticalSection::TryEnter()
{
    return 0 == pthread_mutex_trylock(&m_mutex);
}

} // namespace Support
} // namespace Tavro
