#pragma once

#include "SQLEngine/DSIExtPartiallyFilteredMetadataSource.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace DSI {
class IColumns;
} // namespace DSI

namespace SQLEngine {

class DSIExtResultSet;
class DSIExtSqlDataEngine;

// SQLColumns over the metadata helper: every table it lists is opened and
// gives one row per select column, table by table. A table that cannot be
// opened is skipped with one log line, unless its failure is one the
// application must see (a lost connection, a cancel, a time-out, memory
// exhaustion). A driver may derive and answer single columns itself.
class DSIExtColumnsMetadataSource : public DSIExtPartiallyFilteredMetadataSource
{
public:
    // A null helper or engine raises the invalid-argument error.
    DSIExtColumnsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                Support::AutoPtr<DSIExtMetadataHelper> in_helper, DSIExtSqlDataEngine* in_dataEngine);
    ~DSIExtColumnsMetadataSource() override;

    // Releases the current table.
    void CloseCursor() override;
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

protected:
    // Opens the current identifier's table; false when it is skipped.
    bool OpenCurrentTable();

    Support::SharedPtr<DSIExtResultSet> m_currentTable;
    // Borrowed from m_currentTable.
    DSI::IColumns* m_currentColumns;
    // -1 before the first column of a table.
    int32_t m_currentColumn;
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Tavro
