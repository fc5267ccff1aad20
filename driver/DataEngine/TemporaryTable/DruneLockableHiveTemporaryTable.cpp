#include "driver/DataEngine/TemporaryTable/DruneLockableHiveTemporaryTable.h"

#include "Support/CriticalSectionLock.h"

namespace Tavro {
namespace Drune {

DruneLockableHiveTemporaryTable::~DruneLockableHiveTemporaryTable()
{
    Support::CriticalSectionLock lock(m_lock);
    m_table.reset();
}

DruneLockedTemporaryTable::DruneLockedTemporaryTable(DruneLockableHiveTemporaryTable& in_entry) : m_entry(&in_entry)
{
    m_entry->m_lock.Enter();
}

DruneLockedTemporaryTable::DruneLockedTemporaryTable(DruneLockedTemporaryTable&& in_other) noexcept
    : m_entry(in_other.m_entry)
{
    in_other.m_entry = nullptr;
}

DruneLockedTemporaryTable::~DruneLockedTemporaryTable()
{
    if (nullptr != m_entry)
    {
        m_entry->m_lock.Leave();
    }
}

} // namespace Drune
} // namespace Tavro
