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

} // namespace Support
} // namespace Tavro
