#include "SQLEngine/ETSortedTemporaryTable.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/ETMSSwapAssistant.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/Tavro.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

namespace {

// The merge sort needs two input blocks and one output block.
const unsigned long MIN_OWNED_BLOCKS = 3;

// Rows between two looks at the cancel flag.
const uint64_t CANCEL_POLL_ROWS = 4096;

Support::AutoPtr<DSI::ISwapAssistant> MakeSwapAssistant(unsigned long in_blockCount)
{
    return Support::AutoPtr<DSI::ISwapAssistant>(
        new ETMSSwapAssistant(DSI::MemoryManager::GetInstance()->ChooseBlockCount(in_blockCount)));
}

} // namespace

ETSortedTemporaryTable::ETSortedTemporaryTable(const DSI::IMemoryContext& in_memoryContext,
                                               const std::vector<SESortSpec>& in_sortSpecs,
                                               Support::AutoPtr<DSI::TemporaryTableInfo> in_info,
                                               unsigned long in_blockSizeHint, unsigned long in_blockCount,
                                               const std::atomic<bool>& in_cancel,
                                               DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation,
                                               bool in_compress)
    : ETTemporaryTable(in_memoryContext, std::move(in_info), in_blockSizeHint, MIN_OWNED_BLOCKS,
                       MakeSwapAssistant(in_blockCount), in_compress),
      m_cancel(in_cancel),
      m_isSorted(false)
{
    TAVRO_ASSERT(!in_sortSpecs.empty());
    PrepareRowComparator(in_sortSpecs, in_provider, in_nullCollation);
}

ETSortedTemporaryTable::~ETSortedTemporaryTable() = default;

void ETSortedTemporaryTable::PrepareRowComparator(const std::vector<SESortSpec>& in_sortSpecs,
                                                  DSIExtCustomBehaviorProvider* in_provider,
                                                  unsigned int in_nullCollation)
{
    std::vector<ETColumnKeyInfo> keys;
    keys.reserve(in_sortSpecs.size());
    for (const SESortSpec& spec : in_sortSpecs)
    {
        DSI::IColumn* column = m_info->m_columns->GetColumn(spec.m_column);
        keys.push_back(
            ETColumnKeyInfo{spec.m_column, column->GetMetadata(), column->GetCollation(), spec.m_isAscending});
    }
    m_sortKeys.Attach(new ETKeySet(keys, in_provider, in_nullCollation));
}

void ETSortedTemporaryTable::Sort()
{
    // Every row is read back into plain rows of the table's layout, ordered
    // there, and appended again in that order.
    const DSI::RowProperties layout(m_info->m_columns, nullptr, GetMaxCachedLOBSize(), false);
    const uint16_t columnCount = layout.GetColumnCount();
    const uint64_t rowCount = m_swapManager->GetRowCount();
    const uint64_t rowSize = layout.GetMaxRowSize();
    std::vector<unsigned char> rows(rowCount * rowSize);
    DSI::RowBlock* block = nullptr;
    for (uint64_t row = 0; row < rowCount; ++row)
    {
        if (0 == row % CANCEL_POLL_ROWS)
        {
            CheckAndThrowIfCanceled(m_cancel);
        }
        m_swapManager->MoveToRow(block, row, true);
        unsigned char* rowBuffer = rows.data() + row * rowSize;
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            uint32_t length = 0;
            const unsigned char* cell = block->GetCellBuffer(length, column, row);
            layout.WriteData(column, cell, length, rowBuffer);
        }
    }
    if (nullptr != block)
    {
        m_swapManager->MarkFinishRetrieving(block);
    }

    std::vector<const unsigned char*> order(rowCount);
    for (uint64_t row = 0; row < rowCount; ++row)
    {
        order[row] = rows.data() + row * rowSize;
    }
    ETRowComparator comparator(layout);
    comparator.SetKeySet(*m_sortKeys);
    std::stable_sort(order.begin(), order.end(), comparator);
    CheckAndThrowIfCanceled(m_cancel);

    m_swapManager->Reset();
    m_currentBlock = nullptr;
    m_currentRow = 0;
    m_isCursorStarted = false;
    for (const unsigned char* rowBuffer : order)
    {
        AppendRow();
        for (uint16_t column = 0; column < columnCount; ++column)
        {
            uint32_t length = 0;
            const unsigned char* cell = layout.RetrieveData(column, rowBuffer, length);
            m_currentBlock->WriteData(column, cell, length);
        }
    }
    m_isSorted = true;
    m_currentBlock = nullptr;
}

void ETSortedTemporaryTable::CloseCursor()
{
    m_isSorted = false;
    ETTemporaryTable::CloseCursor();
}

} // namespace SQLEngine
} // namespace Tavro
