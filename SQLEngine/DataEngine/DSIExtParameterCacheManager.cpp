/*
 * Keeps pushed parameter data in one map and puts off clearing it while a reference is held. A
 * ParameterCacheReference counts in m_size for as long as it lives; ClearCache empties the map at
 * once when the count is 0 and otherwise sets a flag, on which the release of the last reference
 * acts. m_lock guards the count and the flag, while the map handed out by GetParameterCache is
 * used without it.
 */
#include "SQLEngine/DSIExtParameterCacheManager.h"

#include "Support/CriticalSectionLock.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::CriticalSectionLock;

DSIExtParameterCacheManager::ParameterCacheReference::ParameterCacheReference(
    DSIExtParameterCacheManager& in_manager)
    : m_manager(&in_manager)
{
    m_manager->AddReference();
}

// in_other already holds a count, so the cache cannot be cleared before the new one is added.
DSIExtParameterCacheManager::ParameterCacheReference::ParameterCacheReference(const ParameterCacheReference& in_other)
    : m_manager(in_other.m_manager)
{
    m_manager->AddReference();
}

DSIExtParameterCacheManager::ParameterCacheReference&
DSIExtParameterCacheManager::ParameterCacheReference::operator=(const ParameterCacheReference& in_other)
{
    // Taking the new count first keeps a self-assignment from dropping the
    // last reference.
    DSIExtParameterCacheManager* previous = m_manager;
    in_other.m_manager->AddReference();
    m_manager = in_other.m_manager;
    previous->ReleaseReference();
    return *this;
}

DSIExtParameterCacheManager::ParameterCacheReference::~ParameterCacheReference()
{
    m_manager->ReleaseReference();
}

DSIExtParameterCacheManager::ParameterCache&
DSIExtParameterCacheManager::ParameterCacheReference::GetParameterCache() const
{
    return m_manager->m_cache;
}

DSIExtParameterCacheManager::DSIExtParameterCacheManager() : m_size(0), m_isClearPending(false) {}

// References point back to the manager, so they must be gone before it is destroyed.
DSIExtParameterCacheManager::~DSIExtParameterCacheManager()
{
    TAVRO_ASSERT(0 == m_size);
    Clear();
}

DSIExtParameterCacheManager::ParameterCacheReference DSIExtParameterCacheManager::GetParameterCacheReference()
{
    return ParameterCacheReference(*this);
}

// A reference taken while a clear is pending still sees the old data and delays the clear further.
void DSIExtParameterCacheManager::ClearCache()
{
    CriticalSectionLock lock(m_lock);
    if (0 < m_size)
    {
        m_isClearPending = true;
    }
    else
    {
        Clear();
    }
}

uint64_t DSIExtParameterCacheManager::GetReferenceCount()
{
    CriticalSectionLock lock(m_lock);
    return m_size;
}

size_t DSIExtParameterCacheManager::GetCachedSetCount()
{
    CriticalSectionLock lock(m_lock);
    return m_cache.size();
}

void DSIExtParameterCacheManager::AddReference()
{
    CriticalSectionLock lock(m_lock);
    ++m_size;
}

void DSIExtParameterCacheManager::ReleaseReference()
{
    CriticalSectionLock lock(m_lock);
    TAVRO_ASSERT(0 < m_size);
    --m_size;
    if (0 == m_size && m_isClearPending)
    {
        Clear();
    }
}

// Takes no lock itself: ClearCache and ReleaseReference call it with m_lock held.
void DSIExtParameterCacheManager::Clear()
{
    m_cache.clear();
    m_isClearPending = false;
}

} // namespace SQLEngine
} // namespace Tavro
