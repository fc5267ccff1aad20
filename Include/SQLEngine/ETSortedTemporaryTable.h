#pragma once

#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETMoveMode.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/ETTemporaryTable.h"
#include "SQLEngine/ETWholeLongValues.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class ETDataRequest;

// Collects rows appended by its owner, sorts them once by the sort
// specifications, then serves them in that order through any cursor
// movement. The rows are sorted by an external merge sort within the blocks
// the table may own, spilling to swap storage under the memory budget; rows
// with equal keys come out in any order. Once sorted it moves as its move mode says: any way (the
// default), or forward only, every row or only the first of each run of
// rows with equal keys (the distinct move). A long value whose bytes kept in
// the row tie with another's is compared whole, read through the rows'
// bookmarks.
class ETSortedTemporaryTable : public ETTemporaryTable, private IWholeLongValues
{
public:
    // At least one sort specification (an internal assertion). The swap
    // assistant keeps ChooseBlockCount(in_blockCount) blocks resident; the
    // table owns at least 3. The cancel flag is polled while sorting. The
    // source (not owned; may be null) is the relation the rows are copied
    // from, through whose bookmarks long values are read again.
    ETSortedTemporaryTable(const DSI::IMemoryContext& in_memoryContext, const std::vector<SESortSpec>& in_sortSpecs,
                           Support::AutoPtr<DSI::TemporaryTableInfo> in_info, ETRelationalExpr* in_source,
                           unsigned long in_blockSizeHint,
                           unsigned long in_blockCount, const std::atomic<bool>& in_cancel,
                           DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation, bool in_compress);
    // The same with the caller's residency policy in place of the engine's.
    ETSortedTemporaryTable(const DSI::IMemoryContext& in_memoryContext, const std::vector<SESortSpec>& in_sortSpecs,
                           Support::AutoPtr<DSI::TemporaryTableInfo> in_info, ETRelationalExpr* in_source,
                           unsigned long in_blockSizeHint, unsigned long in_blockCount,
                           Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant, const std::atomic<bool>& in_cancel,
                           DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation, bool in_compress);
    ~ETSortedTemporaryTable() override;

    // Orders the rows appended so far.
    void Sort();
    bool IsSorted() const { return m_isSorted; }

    // Drops the rows; the table is unsorted until the next Sort, and the
    // blocks above its minimum go back to the memory manager.
    void CloseCursor() override;

    // A mode outside ET_MOVE_MIN to ET_MOVE_MAX is an internal assertion.
    // The two forward modes start again at the first row.
    void SetMoveMode(ETMoveMode in_mode);
    ETMoveMode GetMoveMode() const { return m_moveMode; }

    // In the forward modes only DSI_DIR_NEXT (the invalid-argument error
    // otherwise) on a sorted table (the invalid-operation error otherwise);
    // false at the end, and again after it.
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

    // Puts the cursor before the first sorted row again, keeping the rows:
    // the next move of any mode starts at the first row.
    void Rewind();

private:
    void PrepareRowComparator(const std::vector<SESortSpec>& in_sortSpecs, DSIExtCustomBehaviorProvider* in_provider,
                              unsigned int in_nullCollation);
    bool MoveForward(bool in_skipEqualRows);
    int32_t CompareWhole(const ICellComparator& in_comparator, uint16_t in_column, const KeptValue& in_left,
                         const KeptValue& in_right) override;
    void ReadWholeLongValue(uint16_t in_column, const unsigned char* in_bookmark,
                            std::vector<unsigned char>& out_value);
    void ForgetForwardScan();

    Support::AutoPtr<ETKeySet> m_sortKeys;
    ETRowComparator m_rowComparator;
    // The block of the row before the current one in a forward scan; kept
    // resident until the scan leaves it, so that the two rows compare.
    DSI::RowBlock* m_prevBlock;
    // The most runs one merge step takes.
    const unsigned long m_blockCount;
    ETMoveMode m_moveMode;
    // A forward scan has begun.
    bool m_isMoved;
    const std::atomic<bool>& m_cancel;
    bool m_isSorted;
    // A whole long value read through a row's bookmark.
    struct WholeValue
    {
        bool m_isHeld = false;
        uint16_t m_column = 0;
        std::vector<unsigned char> m_bookmark;
        std::vector<unsigned char> m_bytes;
    };
    // The slot holding the column's value of the row the bookmark names,
    // read into a slot other than in_keep if neither holds it.
    size_t HeldWholeValue(uint16_t in_column, const unsigned char* in_bookmark, size_t in_keep);
    void ForgetWholeValues();

    // The two whole values last read: a sort compares one row with many in
    // turn (a pivot, the head of a run), and reading it once saves a seek
    // and a read of the long-data cache for each of those comparisons.
    WholeValue m_wholeValues[2];
    size_t m_lastReadWhole = 0;
    // The holder whole values are read through, made once per column rather
    // than once per tie-break.
    Support::AutoPtr<ETDataRequest> m_wholePiece;
    uint16_t m_wholePieceColumn = 0;
};

} // namespace SQLEngine
} // namespace Tavro
