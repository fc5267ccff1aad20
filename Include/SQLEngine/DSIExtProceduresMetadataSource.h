#pragma once

#include "SQLEngine/DSIExtPartiallyFilteredMetadataSource.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtProcedure;
class DSIExtSqlDataEngine;

// SQLProcedures over the metadata helper: one row per listed procedure that
// opens. One that cannot be opened is skipped with one log line, unless its
// failure is one the application must see.
class DSIExtProceduresMetadataSource : public DSIExtPartiallyFilteredMetadataSource
{
public:
    // A null helper or engine raises the invalid-argument error.
    DSIExtProceduresMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                   Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                   DSIExtSqlDataEngine* in_dataEngine);
    ~DSIExtProceduresMetadataSource() override;

    void CloseCursor() override;
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

private:
    Support::SharedPtr<DSIExtProcedure> m_currentProcedure;
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Tavro
