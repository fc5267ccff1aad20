#pragma once

#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace DSI {
class IResult;
} // namespace DSI

namespace SQLEngine {

class ETRelationalExpr;

// The long-data cache table of the engine's temporary tables: the long values
// of a row are copied whole from the source, a relation or a result, while
// the source stands on that row. It never opens, moves or closes the source.
class ETLongDataCacheTable : public DSI::LongDataCacheTable
{
public:
    ETLongDataCacheTable(const DSI::IMemoryContext& in_memoryContext,
                         Support::AutoPtr<DSI::LongDataCacheInfo> in_cacheInfo,
                         Support::AutoPtr<DSI::TemporaryTableInfo> in_tableInfo, ETRelationalExpr* in_source,
                         unsigned long in_blockSizeHint, Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant,
                         bool in_compress);
    ETLongDataCacheTable(const DSI::IMemoryContext& in_memoryContext,
                         Support::AutoPtr<DSI::LongDataCacheInfo> in_cacheInfo,
                         Support::AutoPtr<DSI::TemporaryTableInfo> in_tableInfo, DSI::IResult* in_source,
                         unsigned long in_blockSizeHint, Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant,
                         bool in_compress);
    ~ETLongDataCacheTable() override;

    // A piece of the source's current value of the column; true when more
    // follows. Without a source the data holds the value whole: nothing
    // follows. Null data is an internal assertion.
    bool RetrieveSourceDataToCache(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                   int64_t in_maxSize) override;

private:
    ETRelationalExpr* m_relExpr;
    DSI::IResult* m_result;
};

} // namespace SQLEngine
} // namespace Tavro
