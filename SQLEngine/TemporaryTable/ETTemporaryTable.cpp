/*
 * Fills a temporary table from a relational expression one block at a time, and finds long values
 * again through a cache table or through the relation's bookmarks. SetMappedIndex ties table
 * columns to source columns and has to run before CacheBlock, which copies just the mapped
 * columns. For long values, WriteDataToCacheFromSource records a bookmark in the row, hands the
 * value to the cache, or does both. RetrieveDataFromSource takes the way back, from a row's
 * bookmark to the value in the relation.
 */
#include "SQLEngine/ETTemporaryTable.h"

#include "DSI/IColumns.h"
#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Tavro {
namespace SQLEngine {

// in_source may be null, but CacheBlock and RetrieveDataFromSource both assert a relation and are
// then off limits.
ETTemporaryTable::ETTemporaryTable(const DSI::IMemoryContext& in_memoryContext,
                                   Support::AutoPtr<DSI::TemporaryTableInfo> in_info, ETRelationalExpr* in_source,
                                   unsigned long in_blockSizeHint, unsigned long in_minOwnedBlocks,
                                   Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant, bool in_compress)
    : TemporaryTable(in_memoryContext, std::move(in_info), GetMaxCachedLOBSize(), in_blockSizeHint, in_minOwnedBlocks,
                     std::move(in_swapAssistant), in_compress),
      m_relExpr(in_source)
{
}

ETTemporaryTable::~ETTemporaryTable()
{
    m_dataRequests.clear();
    m_columnIndexMap.clear();
}

void ETTemporaryTable::SetMappedIndex(uint16_t in_columnIndex, uint16_t in_sourceIndex)
{
    // A column gets its source once; mapping it a second time trips the assertion.
    TAVRO_ASSERT(m_columnIndexMap.end() == m_columnIndexMap.find(in_columnIndex));
    m_columnIndexMap[in_columnIndex] = in_sourceIndex;
}

// A column without a mapping stands for the same index in the source: with only 3 mapped to 7,
// column 3 gives 7 and column 2 gives 2.
uint16_t ETTemporaryTable::SourceColumnOf(uint16_t in_column) const
{
    auto found = m_columnIndexMap.find(in_column);
    return m_columnIndexMap.end() == found ? in_column : found->second;
}

// Returns true when a block was filled and false when the source ran out. False can still come
// with new rows, those of a last block that is only partly full.
bool ETTemporaryTable::CacheBlock()
{
    TAVRO_ASSERT(m_relExpr);
    // The requests are set up on the first call and reused for each row of this and later calls.
    if (m_dataRequests.empty())
    {
        ETRelationalRetriever::InitDataRequests(m_info->m_columns, m_dataRequests);
        TAVRO_ASSERT(m_dataRequests.size() == m_columnIndexMap.size());
    }
    // Taken before the first append, so that RestoreCursor can put the reader's position back
    // whatever the loop does to it.
    const bool wasStarted = m_isCursorStarted;
    const uint64_t row = m_currentRow;
    const ETMoveRequest next(DSI::DSI_DIR_NEXT, 1);
    bool filledBlock = false;
    // Move tells the source's cache-invalidation listeners.
    while (m_relExpr->Move(next))
    {
        AppendRow();
        for (const auto& mapping : m_columnIndexMap)
        {
            ETDataRequest& request = m_dataRequests[mapping.first];
            // The request still holds the previous row's state, so a NULL left there is cleared
            // before the next value is read.
            request.GetSqlData()->SetNull(false);
            m_relExpr->RetrieveData(mapping.second, request);
            WriteData(mapping.first, request.GetSqlData(), static_cast<uint64_t>(request.GetOffset()));
        }
        // Tested only after all mapped columns are written: the source has already moved to this
        // row, so stopping earlier would lose the rest of it.
        if (LastAppendFilledBlock())
        {
            filledBlock = true;
            break;
        }
    }
    RestoreCursor(wasStarted, row);
    return filledBlock;
}

void ETTemporaryTable::RestoreCursor(bool in_wasStarted, uint64_t in_row)
{
    if (in_wasStarted)
    {
        Move(DSI::DSI_DIR_ABSOLUTE, static_cast<int64_t>(in_row));
        return;
    }
    // A cursor not started yet stays before the first row; the next move
    // ends the appending.
    m_isCursorStarted = false;
    m_currentRow = in_row;
    m_currentBlock = nullptr;
}

void ETTemporaryTable::WriteDataToCacheFromSource(uint16_t in_column, uint16_t in_sourceColumn,
                                                  Support::SqlData* in_sqlData, uint64_t in_offset)
{
    DSI::LongDataCacheTable* cache = m_info->m_longDataCacheTable.Get();
    if ((nullptr != cache) && m_info->m_keepsCacheKeyInRow)
    {
        // The cache pulls the whole value at its first piece.
        if (0 == in_offset)
        {
            WriteValueAndKeyToCache(SourceColumnOf(in_column), in_sqlData);
        }
        return;
    }
    Support::SqlData* bookmark = m_info->m_bookmarkData.Get();
    // One bookmark serves all long columns of a row. With two of them in row 5, the first call
    // writes it and sets m_lastBookmarkedRow to 5, and the second call skips this step.
    if ((!m_info->m_hasRelationSource || nullptr != m_relExpr) && (nullptr != bookmark) &&
        (static_cast<int64_t>(m_currentRow) != m_lastBookmarkedRow))
    {
        bookmark->SetNull(false);
        bookmark->SetLength(m_info->m_bookmarkSize);
        unsigned char* buffer = static_cast<unsigned char*>(bookmark->GetBuffer());
        if (nullptr != cache)
        {
            cache->GetBookmark(buffer);
        }
        else
        {
            TAVRO_ASSERT(m_relExpr);
            m_relExpr->GetBookmark(buffer);
        }
        m_currentBlock->WriteData(m_info->m_bookmarkColumnIndex, bookmark);
        m_lastBookmarkedRow = static_cast<int64_t>(m_currentRow);
    }
    // The value is written once, at offset 0. An unmapped column falls back to the caller's
    // in_sourceColumn here, not to its own index as in SourceColumnOf.
    if ((nullptr != cache) && (0 == in_offset))
    {
        auto found = m_columnIndexMap.find(in_column);
        cache->WriteAllData(in_column, m_columnIndexMap.end() == found ? in_sourceColumn : found->second, in_sqlData);
    }
}

// The row's bookmark must already be in the buffer of m_bookmarkData: it is read here, not loaded.
bool ETTemporaryTable::RetrieveDataFromSource(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                              int64_t in_maxSize)
{
    TAVRO_ASSERT(m_relExpr);
    // A relation that was closed but can be opened again is reopened first, since the bookmark is
    // looked up in the relation itself.
    if (m_relExpr->CanReopenAfterClose() && !m_relExpr->IsOpen())
    {
        m_relExpr->Open(ETRelationalExpr::Context());
    }
    m_relExpr->GotoBookmark(static_cast<const unsigned char*>(m_info->m_bookmarkData->GetBuffer()));
    ETDataRequest request(io_data, in_offset, in_maxSize);
    return m_relExpr->RetrieveData(SourceColumnOf(in_column), request);
}

} // namespace SQLEngine
} // namespace Tavro
