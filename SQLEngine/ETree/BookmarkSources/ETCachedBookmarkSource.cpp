#include "SQLEngine/ETree/BookmarkSources/ETCachedBookmarkSource.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/IBookmarkComparator.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/BookmarkSources/ETCachedBookmarkSource.cpp";

// Bookmarks are small: a block of this size holds thousands of them.
const size_t BLOCK_SIZE_HINT = 65536;
const uint32_t MAX_COLUMN_WIDTH = 256;
// A sorted cache merges two input blocks into one output block.
const size_t MIN_BLOCK_COUNT = 3;
const uint64_t RESIDENT_BLOCKS = 256;

// One binary column of the bookmark size.
Support::AutoPtr<DSI::IColumns> BookmarkColumns(uint16_t in_bookmarkSize)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_BINARY, false, Support::TDW_BUFFER_OWNED);
    type->SetLengthOrIntervalPrecision(in_bookmarkSize);
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
    columnMetadata->m_charOrBinaryLength = in_bookmarkSize;
    Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    columns->AddColumn(
        Support::AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(columnMetadata))));
    return Support::AutoPtr<DSI::IColumns>(columns.Detach());
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETCachedBookmarkSource, ET_NT_BMS_CACHED, VisitCachedBookmarkSource)

ETCachedBookmarkSource::ETCachedBookmarkSource(const DSIExtExecutorContext& in_context,
                                               Support::AutoPtr<ETBookmarkSource> in_source, bool in_compress)
    : ETBookmarkSource(GetBookmarkComparatorHelper(in_source.Get())),
      m_uncachedBookmarkSource(std::move(in_source)),
      m_bookmarkColumn(0),
      m_currentBlock(nullptr),
      m_currentRow(0),
      m_isBeforeFirst(true),
      m_bookmarkSize(GetBookmarkComparator()->GetBookmarkSize())
{
    m_columns = BookmarkColumns(m_bookmarkSize);
    Support::AutoPtr<DSI::ISwapAssistant> assistant(
        new ETMSSwapAssistant(DSI::MemoryManager::GetInstance()->ChooseBlockCount(RESIDENT_BLOCKS)));
    m_swapManager.Attach(new DSI::SwapManager(*in_context.GetMemoryContext(), BLOCK_SIZE_HINT, m_columns.Get(), nullptr,
                                              MAX_COLUMN_WIDTH, MIN_BLOCK_COUNT, std::move(assistant), in_compress));
}

ETCachedBookmarkSource::~ETCachedBookmarkSource()
{
    // The store refers to the columns.
    m_swapManager.Attach(nullptr);
}

ETNode* ETCachedBookmarkSource::GetChild(size_t in_index)
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return m_uncachedBookmarkSource.Get();
}

bool ETCachedBookmarkSource::IsSorted() const
{
    return m_uncachedBookmarkSource->IsSorted();
}

bool ETCachedBookmarkSource::IsInBookmarkComparatorOrder() const
{
    return m_uncachedBookmarkSource->IsInBookmarkComparatorOrder();
}

bool ETCachedBookmarkSource::MustRespectOrder() const
{
    return m_uncachedBookmarkSource->MustRespectOrder();
}

void ETCachedBookmarkSource::Open()
{
    m_uncachedBookmarkSource->Open();
    RetrieveAndCache();
    m_isBeforeFirst = true;
    m_bookmark = nullptr;
}

void ETCachedBookmarkSource::RetrieveAndCache()
{
    m_swapManager->Reset();
    m_currentBlock = nullptr;
    while (m_uncachedBookmarkSource->MoveNext())
    {
        DSI::RowBlock* block = m_swapManager->AppendRow();
        block->WriteData(m_bookmarkColumn, m_uncachedBookmarkSource->GetBookmark(), m_bookmarkSize);
    }
    m_swapManager->MarkFinishAppending();
}

bool ETCachedBookmarkSource::MoveNext()
{
    const uint64_t row = m_isBeforeFirst ? 0 : m_currentRow + 1;
    if (row >= m_swapManager->GetRowCount())
    {
        // Stays past the end: later calls find no row either.
        m_isBeforeFirst = false;
        m_currentRow = m_swapManager->GetRowCount();
        m_bookmark = nullptr;
        return false;
    }
    m_isBeforeFirst = false;
    m_currentRow = row;
    m_swapManager->MoveToRow(m_currentBlock, row, true);
    uint32_t length = 0;
    m_bookmark = m_currentBlock->GetCellBuffer(length, m_bookmarkColumn, row);
    return true;
}

size_t ETCachedBookmarkSource::GetBookmarksAhead(size_t& out_stride) const
{
    out_stride = 0;
    // A compressed block has no plain rows.
    if ((nullptr == m_bookmark) || (nullptr == m_currentBlock) ||
        (nullptr == m_currentBlock->GetPlainRow(m_currentRow)))
    {
        return 0;
    }
    const uint64_t lastRow = m_currentBlock->GetStartRowNum() + m_currentBlock->GetNumRows() - 1;
    if (lastRow <= m_currentRow)
    {
        return 0;
    }
    // Plain rows lie one row size apart, each bookmark at the same place in
    // its row; the block's last bookmark tells that this one's cells do.
    const size_t stride = m_currentBlock->GetProperties().GetMaxRowSize();
    const size_t ahead = lastRow - m_currentRow;
    uint32_t length = 0;
    if (m_currentBlock->GetCellBuffer(length, m_bookmarkColumn, lastRow) != m_bookmark + ahead * stride)
    {
        return 0;
    }
    out_stride = stride;
    return ahead;
}

void ETCachedBookmarkSource::SkipAhead(size_t in_count)
{
    if (0 == in_count)
    {
        return;
    }
    TAVRO_ASSERT(m_currentBlock && m_currentBlock->HasRow(m_currentRow + in_count));
    m_currentRow += in_count;
    uint32_t length = 0;
    m_bookmark = m_currentBlock->GetCellBuffer(length, m_bookmarkColumn, m_currentRow);
}

void ETCachedBookmarkSource::ReleaseBlock()
{
    if (nullptr != m_currentBlock)
    {
        m_swapManager->MarkFinishRetrieving(m_currentBlock);
        m_currentBlock = nullptr;
    }
}

void ETCachedBookmarkSource::Close()
{
    m_uncachedBookmarkSource->Close();
    ReleaseBlock();
    m_swapManager->Reset();
    m_bookmark = nullptr;
    m_isBeforeFirst = true;
}

bool ETCachedBookmarkSource::Reset()
{
    ReleaseBlock();
    const bool changed = m_uncachedBookmarkSource->Reset();
    if (changed)
    {
        RetrieveAndCache();
    }
    m_isBeforeFirst = true;
    m_bookmark = nullptr;
    return changed;
}

} // namespace SQLEngine
} // namespace Tavro
