#pragma once

#include "DSI/TemporaryTable/LongDataCache.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class ETDataRequest;
class ETRelationalExpr;

// Where the long values of joined rows live, so that a block stores only a
// 16-byte marker per value. Values are copied whole from the current row of
// the source relation.
class JoinLongDataCache : public DSI::LongDataCache
{
public:
    JoinLongDataCache();
    ~JoinLongDataCache() override;

    // Not owned: the relation whose current row feeds the next WriteData.
    void SetSourceRelationalExpr(ETRelationalExpr* in_source) { m_sourceRelationalExpr = in_source; }

    // The piece of the marker's value the request asks for; true when more
    // of it remains.
    bool RetrieveData(Support::SqlData* in_marker, ETDataRequest& io_request);
    // Copies the source's current value of the column; returns its marker.
    Support::SqlData* WriteData(uint16_t in_column, Support::SqlData* io_value);

    // Without a source the invalid-argument error.
    bool RetrieveSourceDataToCache(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                   int64_t in_maxSize) override;

private:
    ETRelationalExpr* m_sourceRelationalExpr;
};

} // namespace SQLEngine
} // namespace Tavro
