/*
 * Sorts an operand's rows in one of two tables: a heap table when the rows are known to be few and
 * hold no long data, or else a sorted table that works with blocks. Open comes first and picks the
 * table, Sort then pulls the rows in, and the cursor calls go to whichever table was picked. The
 * choice is kept in m_useHeapTable, and m_IsTableOpened guards the calls that need a table. Each
 * Open drops the earlier table and chooses again.
 */
#include "SQLEngine/SortedTemporaryTableWrapper.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/ETHeapTable.h"
#include "SQLEngine/ETSortedTemporaryTable.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Tavro {
namespace SQLEngine {

namespace {

// The sorted table's block-size hint and least resident-block request.
const unsigned long SORTED_BLOCK_SIZE_HINT = 65536;
const unsigned long SORTED_BLOCK_COUNT = 256;

// The resident blocks a sort asks for: as many as the memory budget's
// low-memory threshold holds, and no fewer than the fixed request. A fixed
// count alone (16 MB of blocks) sent a million short rows to the swap files
// under a budget of gigabytes; the budget still refuses blocks it cannot
// grant, and the sort then swaps as before.
unsigned long SortedBlockCount()
{
    // A threshold of 4 GB gives 65536 blocks of 64 KB. One of 8 MB gives 128, which the next line
    // raises to 256.
    const uint64_t budgetBlocks = DSI::MemoryManager::GetInstance()->GetLowMemoryThreshold() / SORTED_BLOCK_SIZE_HINT;
    const uint64_t count = std::max<uint64_t>(SORTED_BLOCK_COUNT, budgetBlocks);
    // unsigned long has 32 bits on Windows, so a larger count is capped there instead of losing
    // its upper bits.
    return static_cast<unsigned long>(std::min<uint64_t>(count, std::numeric_limits<unsigned long>::max()));
}

} // namespace

// The unnamed uint16_t is accepted but not used. No table exists until Open.
SortedTemporaryTableWrapper::SortedTemporaryTableWrapper(const DSI::IMemoryContext& in_memoryContext,
                                                         ETRelationalExpr& in_operand, DSI::IColumns& in_columns,
                                                         const std::vector<SESortSpec>& in_sortSpecs, uint16_t,
                                                         const std::atomic<bool>& in_cancel,
                                                         DSIExtDataEngineContext& in_context)
    : m_memoryContext(in_memoryContext),
      m_operand(in_operand),
      m_columns(in_columns),
      m_sortSpecs(in_sortSpecs),
      m_isRowCountExact(false),
      m_cancel(in_cancel),
      m_dataEngineContext(in_context),
      m_useHeapTable(false),
      m_IsTableOpened(false)
{
}

SortedTemporaryTableWrapper::~SortedTemporaryTableWrapper() = default;

void SortedTemporaryTableWrapper::Open(const ETRelationalExpr::Context& in_context)
{
    const DSI::RowProperties rowLayout(&m_columns, nullptr, DSI::TemporaryTable::GetMaxCachedLOBSize(), false);
    // UseHeapTable may write a row limit into the context, so it gets a copy and the caller's
    // context stays as it was.
    ETRelationalExpr::Context context(in_context);
    // Each Open decides afresh: a count taken from the operand at an earlier
    // execution says nothing of a row limit given now.
    m_isRowCountExact = false;
    m_useHeapTable = UseHeapTable(rowLayout, context);
    TAVRO_ASSERT(m_operand.IsOpen());
    // Both pointers are cleared, not just the one about to be set: Size looks at m_heapTable first
    // and would go on reporting an old heap table after a switch to the sorted one.
    m_heapTable.Attach(nullptr);
    m_sortedTable.Attach(nullptr);
    m_IsTableOpened = false;
    if (m_useHeapTable)
    {
        m_heapTable = ETRelationalRetriever::CreateHeapTable(m_sortSpecs, m_columns, m_operand, context.m_rowLimit,
                                                             m_isRowCountExact, rowLayout, m_dataEngineContext);
    }
    else
    {
        m_sortedTable = ETRelationalRetriever::CreateTable(m_memoryContext, m_sortSpecs, &m_columns, &m_operand,
                                                           SORTED_BLOCK_SIZE_HINT, SortedBlockCount(), m_cancel,
                                                           &m_dataEngineContext);
    }
    // Set last, so that if creating the table throws, the wrapper counts as not open and
    // CloseCursor does nothing.
    m_IsTableOpened = true;
}

// Decides by row limit first and by the operand's own count second. If 1000 rows fit, a limit of
// 10 settles it without asking the operand. A limit of 5000 does not, so the operand is asked, and
// a count of 800 then fits and replaces the limit.
bool SortedTemporaryTableWrapper::UseHeapTable(const DSI::RowProperties& in_rowLayout,
                                               ETRelationalExpr::Context& io_context)
{
    const uint64_t rowLength = in_rowLayout.GetMaxRowSize();
    // A row length of zero gives a capacity of zero instead of a division by zero.
    const uint64_t capacity = 0 == rowLength ? 0 : HEAP_TABLE_BYTES / rowLength;
    bool isLobFree = true;
    for (uint16_t column = 0; column < m_columns.GetColumnCount(); ++column)
    {
        // A single long data column rules out the heap table, however few the rows.
        if (DSI::RowProperties::IsLongData(*m_columns.GetColumn(column)->GetMetadata()))
        {
            isLobFree = false;
        }
    }
    if (io_context.m_hasRowLimit && io_context.m_rowLimit <= capacity)
    {
        return isLobFree;
    }
    uint64_t rowCount = 0;
    // Without a small limit or a count nothing bounds the number of rows, so the sorted table is
    // used.
    if (!m_operand.GetRowCount(rowCount))
    {
        return false;
    }
    // The count becomes the limit that Open passes to the heap table, along with the flag saying
    // that it is exact and not just an upper bound.
    io_context.m_rowLimit = rowCount;
    io_context.m_hasRowLimit = true;
    m_isRowCountExact = true;
    return isLobFree && rowCount <= capacity;
}

// The heap table reads the operand it was created with and sorts in one call. The sorted table has
// to be filled by RetrieveAll before its own Sort.
void SortedTemporaryTableWrapper::Sort()
{
    TAVRO_ASSERT(m_IsTableOpened);
    if (m_useHeapTable)
    {
        m_heapTable->RetrieveAndSort();
        return;
    }
    ETRelationalRetriever::RetrieveAll(&m_columns, &m_operand, m_sortedTable.Get(), m_cancel);
    m_sortedTable->Sort();
}

bool SortedTemporaryTableWrapper::Move(DSI::DSIDirection in_direction, int64_t in_offset)
{
    TAVRO_ASSERT(m_IsTableOpened);
    return GetTable().Move(in_direction, in_offset);
}

void SortedTemporaryTableWrapper::SetCursorType(DSI::DSICursorType in_cursorType)
{
    TAVRO_ASSERT(m_IsTableOpened);
    GetTable().SetCursorType(in_cursorType);
}

// Unlike the other cursor calls, this one may come before Open and then does nothing.
void SortedTemporaryTableWrapper::CloseCursor()
{
    if (m_IsTableOpened)
    {
        GetTable().CloseCursor();
    }
}

void SortedTemporaryTableWrapper::Rewind()
{
    TAVRO_ASSERT(m_IsTableOpened);
    if (m_useHeapTable)
    {
        m_heapTable->Rewind();
        return;
    }
    m_sortedTable->Rewind();
}

uint64_t SortedTemporaryTableWrapper::GetCurrentRow() const
{
    TAVRO_ASSERT(m_IsTableOpened);
    return m_useHeapTable ? m_heapTable->GetCurrentRow() : m_sortedTable->GetCurrentRow();
}

// Goes by the tables held and not by m_IsTableOpened, so it may be called before Open and then
// gives 0.
uint64_t SortedTemporaryTableWrapper::Size() const
{
    if (!m_heapTable.IsNull())
    {
        return m_heapTable->Size();
    }
    return m_sortedTable.IsNull() ? 0 : m_sortedTable->Size();
}

// The reference holds until the next Open, which drops both tables.
DSI::ITemporaryTable& SortedTemporaryTableWrapper::GetTable() const
{
    TAVRO_ASSERT(m_IsTableOpened);
    if (m_useHeapTable)
    {
        return *m_heapTable;
    }
    return *m_sortedTable;
}

} // namespace SQLEngine
} // namespace Tavro
