/*
 * Sorts the rows of a temporary table and hands them out through a cursor. Construction turns the
 * sort specs into a key set for m_rowComparator, Sort() runs a merge sort over the blocks of
 * m_swapManager, and Move() walks the result. The same comparator orders the rows and finds equal
 * neighbours when duplicates are skipped. With bookmarks present, long values are compared whole
 * through a two-slot cache. Sort() must succeed before a forward move, and CloseCursor() drops the
 * scan state, the cached values and the sorted mark.
 */
#include "SQLEngine/ETSortedTemporaryTable.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETMSSwapAssistant.h"
#include "SQLEngine/ETMergeSort.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// The merge sort needs two input blocks and one output block.
const unsigned long MIN_OWNED_BLOCKS = 3;

// The bytes of a long value read at a time when it is compared whole.
const int64_t WHOLE_VALUE_PIECE = 64 * 1024;

Support::AutoPtr<DSI::ISwapAssistant> MakeSwapAssistant(unsigned long in_blockCount)
{
    // The assistant works with the count chosen by the memory manager, while m_blockCount keeps
    // the requested one and passes it to the merge sort.
    return Support::AutoPtr<DSI::ISwapAssistant>(
        new ETMSSwapAssistant(DSI::MemoryManager::GetInstance()->ChooseBlockCount(in_blockCount)));
}

} // namespace

ETSortedTemporaryTable::ETSortedTemporaryTable(const DSI::IMemoryContext& in_memoryContext,
                                               const std::vector<SESortSpec>& in_sortSpecs,
                                               Support::AutoPtr<DSI::TemporaryTableInfo> in_info,
                                               ETRelationalExpr* in_source, unsigned long in_blockSizeHint,
                                               unsigned long in_blockCount, const std::atomic<bool>& in_cancel,
                                               DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation,
                                               bool in_compress)
    : ETSortedTemporaryTable(in_memoryContext, in_sortSpecs, std::move(in_info), in_source, in_blockSizeHint,
                             in_blockCount, MakeSwapAssistant(in_blockCount), in_cancel, in_provider,
                             in_nullCollation, in_compress)
{
}

// The flag behind in_cancel must outlive the table, since an atomic can't be copied and Sort()
// reads it later. At least one sort spec is required.
ETSortedTemporaryTable::ETSortedTemporaryTable(const DSI::IMemoryContext& in_memoryContext,
                                               const std::vector<SESortSpec>& in_sortSpecs,
                                               Support::AutoPtr<DSI::TemporaryTableInfo> in_info,
                                               ETRelationalExpr* in_source, unsigned long in_blockSizeHint,
                                               unsigned long in_blockCount,
                                               Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant,
                                               const std::atomic<bool>& in_cancel,
                                               DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation,
                                               bool in_compress)
    : ETTemporaryTable(in_memoryContext, std::move(in_info), in_source, in_blockSizeHint, MIN_OWNED_BLOCKS,
                       std::move(in_swapAssistant), in_compress),
      m_prevBlock(nullptr),
      m_blockCount(in_blockCount),
      m_moveMode(ET_MOVE_ANY),
      m_isMoved(false),
      m_cancel(in_cancel),
      m_isSorted(false)
{
    TAVRO_ASSERT(!in_sortSpecs.empty());
    // By now in_info has been moved into the base, so the column metadata is read through m_info.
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
    // The comparator keeps a pointer to this key set, so m_sortKeys has to own it for as long as
    // the comparator is used.
    m_sortKeys.Attach(new ETKeySet(keys, in_provider, in_nullCollation));
    m_rowComparator.SetKeySet(*m_sortKeys);
    if (!m_info->m_bookmarkData.IsNull())
    {
        m_rowComparator.SetWholeLongValues(this, &m_info->m_longDataColumns, m_info->m_bookmarkColumnIndex);
    }
}

// Each side is either the bytes kept in its row or, when it has a bookmark, the complete value
// loaded into a slot of m_wholeValues. The comparator then sees two plain byte ranges and its
// result is returned unchanged.
int32_t ETSortedTemporaryTable::CompareWhole(const ICellComparator& in_comparator, uint16_t in_column,
                                             const KeptValue& in_left, const KeptValue& in_right)
{
    // One past the last slot, so it can't be mistaken for an index. Passed on as in_keep it means
    // that no slot needs protecting.
    const size_t NO_SLOT = sizeof(m_wholeValues) / sizeof(m_wholeValues[0]);
    // A side without a bookmark is whole in its row.
    const size_t left = nullptr == in_left.m_bookmark ? NO_SLOT : HeldWholeValue(in_column, in_left.m_bookmark, NO_SLOT);
    // Passing the left slot keeps its bytes in place while the right value is read: with the left
    // in slot 0, a right value not yet held goes to slot 1.
    const size_t right =
        nullptr == in_right.m_bookmark ? NO_SLOT : HeldWholeValue(in_column, in_right.m_bookmark, left);
    const auto bytesOf = [this, NO_SLOT](const KeptValue& in_value, size_t in_slot) {
        if (NO_SLOT == in_slot)
        {
            return std::make_pair(in_value.m_bytes, in_value.m_length);
        }
        const std::vector<unsigned char>& bytes = m_wholeValues[in_slot].m_bytes;
        return std::make_pair(static_cast<const unsigned char*>(bytes.data()),
                              Support::tavro_number_cast_throw<uint32_t>(bytes.size(), __func__, __FILE__, __LINE__));
    };
    // These pointers reach into the slots and hold until the next read replaces a value there.
    const std::pair<const unsigned char*, uint32_t> leftBytes = bytesOf(in_left, left);
    const std::pair<const unsigned char*, uint32_t> rightBytes = bytesOf(in_right, right);
    return in_comparator.Compare(leftBytes.first, leftBytes.second, rightBytes.first, rightBytes.second);
}

// Returns the slot holding the value, reading it on a miss. Column and bookmark bytes together
// form the key. A hit leaves m_lastReadWhole alone, so replacement follows the order of reading,
// not of use: with no slot to keep and slot 1 read last, slot 0 is replaced.
size_t ETSortedTemporaryTable::HeldWholeValue(uint16_t in_column, const unsigned char* in_bookmark, size_t in_keep)
{
    const size_t bookmarkSize = m_info->m_bookmarkSize;
    for (size_t slot = 0; slot < 2; ++slot)
    {
        const WholeValue& held = m_wholeValues[slot];
        if (held.m_isHeld && (held.m_column == in_column) && (held.m_bookmark.size() == bookmarkSize) &&
            (0 == std::memcmp(held.m_bookmark.data(), in_bookmark, bookmarkSize)))
        {
            return slot;
        }
    }
    // The slot read longer ago goes, unless the other side of the
    // comparison is in it.
    const size_t slot = (in_keep < 2) ? (1 - in_keep) : (1 - m_lastReadWhole);
    WholeValue& value = m_wholeValues[slot];
    // Lowered before the read and raised after the key is stored, so a read that throws can't
    // leave partial bytes matching the old bookmark.
    value.m_isHeld = false;
    ReadWholeLongValue(in_column, in_bookmark, value.m_bytes);
    value.m_bookmark.assign(in_bookmark, in_bookmark + bookmarkSize);
    value.m_column = in_column;
    value.m_isHeld = true;
    m_lastReadWhole = slot;
    return slot;
}

void ETSortedTemporaryTable::ForgetWholeValues()
{
    // Bookmarks name rows of the long-data cache (or the source), which a
    // closed cursor gives to other values.
    for (WholeValue& value : m_wholeValues)
    {
        value.m_isHeld = false;
    }
}

void ETSortedTemporaryTable::ReadWholeLongValue(uint16_t in_column, const unsigned char* in_bookmark,
                                                std::vector<unsigned char>& out_value)
{
    // The request is tied to one column's metadata, so it is reused until another column is asked
    // for.
    if (m_wholePiece.IsNull() || (m_wholePieceColumn != in_column))
    {
        // Emptied first: if building the new request throws, the null pointer makes the next call
        // build one again.
        m_wholePiece.Attach(nullptr);
        m_wholePiece.Attach(new ETDataRequest(m_info->m_columns->GetColumn(in_column)->GetMetadata(), true));
        m_wholePieceColumn = in_column;
    }
    Support::SqlData& data = *m_wholePiece->GetSqlData();
    ReadWholeValue(
        data,
        [this, in_column, in_bookmark, &data](int64_t in_offset) {
            return RetrieveLongPartAt(in_bookmark, in_column, &data, in_offset, WHOLE_VALUE_PIECE);
        },
        out_value);
}

void ETSortedTemporaryTable::Sort()
{
    // Must run while m_currentBlock and m_swapManager still belong to the old scan, as it compares
    // against the one and releases through the other.
    ForgetForwardScan();
    // Stays false if the sort throws or is cancelled, so forward moves are refused until a later
    // sort completes.
    m_isSorted = false;
    // The cursor's block belongs to the manager that the sort may replace.
    m_currentBlock = nullptr;
    m_currentRow = 0;
    m_isCursorStarted = false;
    // A cancel before the sort, or one that stopped it between passes, is
    // never reported as a sorted table.
    CheckAndThrowIfCanceled(m_cancel);
    ETMergeSort mergeSort(m_blockCount, m_rowComparator);
    mergeSort.Sort(m_swapManager, m_cancel);
    CheckAndThrowIfCanceled(m_cancel);
    m_isSorted = true;
}

void ETSortedTemporaryTable::CloseCursor()
{
    ForgetWholeValues();
    ForgetForwardScan();
    m_isSorted = false;
    ETTemporaryTable::CloseCursor();
}

void ETSortedTemporaryTable::SetMoveMode(ETMoveMode in_mode)
{
    TAVRO_ASSERT(ET_MOVE_MIN <= in_mode);
    TAVRO_ASSERT(ET_MOVE_MAX >= in_mode);
    m_moveMode = in_mode;
    if (ET_MOVE_ANY != in_mode)
    {
        ForgetForwardScan();
    }
}

// Keeps m_isSorted, so the rows can be read again without another sort.
void ETSortedTemporaryTable::Rewind()
{
    ForgetForwardScan();
    m_isCursorStarted = false;
    m_currentRow = 0;
}

void ETSortedTemporaryTable::ForgetForwardScan()
{
    // A previous block that is also the current one is not released here, because the cursor still
    // stands on it.
    if (nullptr != m_prevBlock && m_prevBlock != m_currentBlock)
    {
        m_swapManager->MarkFinishRetrieving(m_prevBlock);
    }
    m_prevBlock = nullptr;
    m_isMoved = false;
}

// ET_MOVE_ANY leaves positioning to the base class. The other modes accept DSI_DIR_NEXT alone,
// even for the first row, and ignore in_offset.
bool ETSortedTemporaryTable::Move(DSI::DSIDirection in_direction, int64_t in_offset)
{
    if (ET_MOVE_ANY == m_moveMode)
    {
        return ETTemporaryTable::Move(in_direction, in_offset);
    }
    if (DSI::DSI_DIR_NEXT != in_direction)
    {
        SETHROW_INVALID_ARG();
    }
    if (!m_isSorted)
    {
        SETHROW_INVALID_OPR("Move");
    }
    return MoveForward(ET_MOVE_DISTINCT == m_moveMode);
}

// The first call goes to the first row, later ones step on from there. Comparing neighbours is
// enough to skip duplicates because equal keys are adjacent after the sort: for keys 5, 5, 7 the
// calls stop at rows 0 and 2, then return false.
bool ETSortedTemporaryTable::MoveForward(bool in_skipEqualRows)
{
    if (!m_isMoved)
    {
        m_isMoved = true;
        return ETTemporaryTable::Move(DSI::DSI_DIR_FIRST, 0);
    }
    // Checked before stepping, so at the end the cursor stays on the last row and further calls
    // return false again.
    while ((nullptr != m_currentBlock) && (m_currentRow + 1 < Size()))
    {
        // If row 99 ends block A and row 100 starts block B, A is still m_prevBlock while the two
        // are compared, and is released on the step to row 101.
        if (m_currentBlock != m_prevBlock)
        {
            if (nullptr != m_prevBlock)
            {
                m_swapManager->MarkFinishRetrieving(m_prevBlock);
            }
            m_prevBlock = m_currentBlock;
        }
        const uint64_t previousRow = m_currentRow++;
        // The block left behind stays resident: this scan releases it one
        // step later, once the two rows have been compared.
        m_swapManager->MoveToRow(m_currentBlock, m_currentRow, false);
        if (!in_skipEqualRows)
        {
            return true;
        }
        // Set on each step, since either block may have changed; within one block both arguments
        // are the same.
        m_rowComparator.SetData(m_prevBlock, m_currentBlock);
        if (!m_rowComparator.AreEqual(previousRow, m_currentRow))
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
