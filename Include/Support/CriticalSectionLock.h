#pragma once

#include "Support/CriticalSection.h"

namespace Tavro {
namespace Support {

// Holds a CriticalSection for the extent of a block, so the lock is also left
// when an exception passes.
class CriticalSectionLock
{
public:
    explicit CriticalSectionLock(CriticalSection& in_criticalSection)
        : m_criticalSection(in_criticalSection)
    {
        m_criticalSection.Enter();
    }

    ~CriticalSectionLock() { m_criticalSection.Leave(); }

    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& m_criticalSection;
};

// Holds the CriticalSection only when the call needs it (a null one is not
// taken), for calls whose locking depends on their arguments or a setting.
class OptionalCriticalSectionLock
{
public:
    explicit OptionalCriticalSectionLock(CriticalSection* in_criticalSection)
        : m_criticalSection(in_criticalSection)
    {
        if (nullptr != m_criticalSection)
        {
            m_criticalSection->Enter();
        }
    }

    ~OptionalCriticalSectionLock()
    {
        if (nullptr != m_criticalSection)
        {
            m_criticalSection->Leave();
        }
    }

    OptionalCriticalSectionLock(const OptionalCriticalSectionLock&) = delete;
    OptionalCriticalSectionLock& operator=(const OptionalCriticalSectionLock&) = delete;

private:
    CriticalSection* m_criticalSection;
};

} // namespace Support
} // namespace Tavro
