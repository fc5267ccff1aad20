#pragma once

#include "SQLEngine/DSIExtPartiallyFilteredMetadataSource.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// SQLTables over the metadata helper: one row per table it lists, of type
// "TABLE". A driver may derive and answer single columns itself.
class DSIExtTablesMetadataSource : public DSIExtPartiallyFilteredMetadataSource
{
public:
    // A null helper or engine raises the invalid-argument error.
    DSIExtTablesMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                               Support::AutoPtr<DSIExtMetadataHelper> in_helper, DSIExtSqlDataEngine* in_dataEngine);
    ~DSIExtTablesMetadataSource() override;

    void CloseCursor() override;
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

protected:
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Tavro
