// The temporary-table manager's registry entries: one lockable entry per
// ODBC table name ever looked up (holding the server-side table while it
// lives), one collection per schema, and the owning handle that holds an
// entry's lock for a whole table operation.
#pragma once

#include "driver/DataEngine/TemporaryTable/DruneHiveTemporaryTable.h"

#include "Support/CriticalSection.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Tavro {
namespace Drune {

class DruneLockableHiveTemporaryTable
{
public:
    DruneLockableHiveTemporaryTable() = default;

    // The table goes under the entry's lock.
    ~DruneLockableHiveTemporaryTable();

    DruneLockableHiveTemporaryTable(const DruneLockableHiveTemporaryTable&) = delete;
    DruneLockableHiveTemporaryTable& operator=(const DruneLockableHiveTemporaryTable&) = delete;

    // None while the table does not exist.
    std::unique_ptr<DruneHiveTemporaryTable> m_table;
    Support::CriticalSection m_lock;
};

class DruneLockableHiveTemporaryTables
{
public:
    DruneLockableHiveTemporaryTables() = default;

    DruneLockableHiveTemporaryTables(const DruneLockableHiveTemporaryTables&) = delete;
    DruneLockableHiveTemporaryTables& operator=(const DruneLockableHiveTemporaryTables&) = delete;

    // The ODBC names of the schema's live tables: exactly the entries that
    // hold a table; changed under the entry's lock and the registry lock.
    std::set<std::string> m_tableNames;
    std::map<std::string, std::unique_ptr<DruneLockableHiveTemporaryTable>> m_tables;
};

// Holds an entry's lock from its creation to its destruction.
class DruneLockedTemporaryTable
{
public:
    // Waits for the entry's lock.
    explicit DruneLockedTemporaryTable(DruneLockableHiveTemporaryTable& in_entry);
    ~DruneLockedTemporaryTable();

    DruneLockedTemporaryTable(DruneLockedTemporaryTable&& in_other) noexcept;
    DruneLockedTemporaryTable(const DruneLockedTemporaryTable&) = delete;
    DruneLockedTemporaryTable& operator=(const DruneLockedTemporaryTable&) = delete;
    DruneLockedTemporaryTable& operator=(DruneLockedTemporaryTable&&) = delete;

    DruneLockableHiveTemporaryTable& GetEntry() const { return *m_entry; }
    // The entry's table; only for a handle of a live table.
    DruneHiveTemporaryTable& GetTable() const { return *m_entry->m_table; }
    DruneHiveTemporaryTable* operator->() const { return m_entry->m_table.get(); }

private:
    // Null once moved from.
    DruneLockableHiveTemporaryTable* m_entry;
};

} // namespace Drune
} // namespace Tavro
