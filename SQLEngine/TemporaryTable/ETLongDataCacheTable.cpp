#include "SQLEngine/ETLongDataCacheTable.h"

#include "DSI/IResult.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

ETLongDataCacheTable::ETLongDataCacheTable(const DSI::IMemoryContext& in_memoryContext,
                                           Support::AutoPtr<DSI::LongDataCacheInfo> in_cacheInfo,
                                           Support::AutoPtr<DSI::TemporaryTableInfo> in_tableInfo,
                                           ETRelationalExpr* in_source, unsigned long in_blockSizeHint,
                                           Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant, bool in_compress)
    : LongDataCacheTable(in_memoryContext, std::move(in_cacheInfo), std::move(in_tableInfo), in_blockSizeHint,
                         std::move(in_swapAssistant), in_compress),
      m_relExpr(in_source),
      m_result(nullptr)
{
}

ETLongDataCacheTable::ETLongDataCacheTable(const DSI::IMemoryContext& in_memoryContext,
                                           Support::AutoPtr<DSI::LongDataCacheInfo> in_cacheInfo,
                                           Support::AutoPtr<DSI::TemporaryTableInfo> in_tableInfo,
                                           DSI::IResult* in_source, unsigned long in_blockSizeHint,
                                           Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant, bool in_compress)
    : LongDataCacheTable(in_memoryContext, std::move(in_cacheInfo), std::move(in_tableInfo), in_blockSizeHint,
                         std::move(in_swapAssistant), in_compress),
      m_relExpr(nullptr),
      m_result(in_source)
{
}

ETLongDataCacheTable::~ETLongDataCacheTable() = default;

bool ETLongDataCacheTable::RetrieveSourceDataToCache(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                                     int64_t in_maxSize)
{
    TAVRO_ASSERT(io_data);
    if (nullptr != m_relExpr)
    {
        ETDataRequest request(io_data, in_offset, in_maxSize);
        return m_relExpr->RetrieveData(in_column, request);
    }
    if (nullptr == m_result)
    {
        TAVRO_ASSERT(0 == in_offset);
        return false;
    }
    return m_result->RetrieveData(in_column, io_data, in_offset, in_maxSize);
}

} // namespace SQLEngine
} // namespace Tavro
