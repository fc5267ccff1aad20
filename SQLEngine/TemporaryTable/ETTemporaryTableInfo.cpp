#include "SQLEngine/ETTemporaryTableInfo.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/ETLongDataCacheTable.h"
#include "SQLEngine/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// The cache table's blocks and resident blocks.
const unsigned long CACHE_BLOCK_SIZE_HINT = 16384;
const uint64_t CACHE_RESIDENT_BLOCKS = 4;

} // namespace

ETTemporaryTableInfo::ETTemporaryTableInfo(DSI::IStatement& in_statement, const DSI::IMemoryContext& in_memoryContext,
                                           bool in_compress, DSI::IColumns& in_columns, DSI::IResult& in_source)
    : TemporaryTableInfo(&in_columns)
{
    // The result's rows may be replayed after it moved on: wide text is kept
    // whole in the row, as only what is read with the row is at hand.
    if (MarkLongDataColumns(false))
    {
        DSI::IConnection* connection = in_statement.GetParentConnection();
        UseCacheTable(in_memoryContext, in_compress, &in_source);
        UseBookmarkColumn(m_bookmarkSize, connection->GetSqlTypeMetadataFactory(), connection->GetSqlDataFactory());
    }
}

ETTemporaryTableInfo::ETTemporaryTableInfo(const DSI::IMemoryContext& in_memoryContext, bool in_compress,
                                           DSI::IColumns& in_columns, DSI::IResult& in_source)
    : TemporaryTableInfo(&in_columns)
{
    if (MarkLongDataColumns(false))
    {
        UseCacheTable(in_memoryContext, in_compress, &in_source);
    }
}

ETTemporaryTableInfo::ETTemporaryTableInfo(const DSI::IMemoryContext& in_memoryContext, bool in_compress,
                                           DSI::IColumns* in_columns, ETRelationalExpr* in_source,
                                           bool in_forceLongDataCache)
    : TemporaryTableInfo(in_columns)
{
    // Wide text is split only where its longer values have somewhere to go:
    // the relation, or a cache the owner's whole values fill.
    const bool hasLongData = MarkLongDataColumns((nullptr != in_source) || in_forceLongDataCache);
    m_hasRelationSource = true;
    if (hasLongData && nullptr == in_source && in_forceLongDataCache)
    {
        // The owner writes each value whole: the cache keeps it, and the
        // rows take their bookmarks from the cache.
        m_hasRelationSource = false;
        UseCacheTable(in_memoryContext, in_compress, in_source);
        return;
    }
    if (!hasLongData || nullptr == in_source)
    {
        return;
    }
    const uint32_t bookmarkSize = in_source->GetBookmarkSize();
    if (0 == bookmarkSize || in_forceLongDataCache)
    {
        UseCacheTable(in_memoryContext, in_compress, in_source);
        return;
    }
    UseBookmarkColumn(Support::tavro_number_cast_throw<uint16_t>(bookmarkSize, __func__, __FILE__, __LINE__));
}

ETTemporaryTableInfo::~ETTemporaryTableInfo() = default;

template <typename Source>
void ETTemporaryTableInfo::UseCacheTable(const DSI::IMemoryContext& in_memoryContext, bool in_compress,
                                         Source* in_source)
{
    Support::AutoPtr<DSI::LongDataCacheInfo> cacheInfo = DSI::LongDataCacheTable::Prepare(m_columns, m_splitsWideText);
    Support::AutoPtr<DSI::TemporaryTableInfo> cacheTableInfo(new DSI::TemporaryTableInfo(cacheInfo->m_columns.Get()));
    Support::AutoPtr<DSI::ISwapAssistant> assistant(
        new ETMSSwapAssistant(DSI::MemoryManager::GetInstance()->ChooseBlockCount(CACHE_RESIDENT_BLOCKS)));
    Support::AutoPtr<DSI::LongDataCacheTable> cacheTable(
        new ETLongDataCacheTable(in_memoryContext, std::move(cacheInfo), std::move(cacheTableInfo), in_source,
                                 CACHE_BLOCK_SIZE_HINT, std::move(assistant), in_compress));
    UseLongDataCacheTable(std::move(cacheTable), m_splitsWideText);
}

} // namespace SQLEngine
} // namespace Tavro
