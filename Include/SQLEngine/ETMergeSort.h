#pragma once

#include "SQLEngine/ETRowComparator.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace Tavro {
namespace DSI {
class RowBlock;
class SwapManager;
} // namespace DSI

namespace SQLEngine {

// One run being merged: its rows from m_curRow to m_endRow (inclusive) of the
// source, the resident block that holds m_curRow, and, when that block was
// sorted as it was loaded, its row numbers in order.
struct ETChunk
{
    ETChunk(uint64_t in_curRow, uint64_t in_endRow)
        : m_curRow(in_curRow),
          m_endRow(in_endRow),
          m_curBlock(nullptr),
          m_isBlockSorted(false),
          m_offeredRow(0),
          m_offeredRowData(nullptr),
          m_offeredPrefix{0, 0}
    {
    }

    // The row the chunk offers to the merge: the entry of m_sortedRows for
    // m_curRow when the block was sorted, else m_curRow.
    uint64_t GetOfferedRow() const { return m_offeredRow; }
    // The offered row's bytes in a plain block, else null.
    const unsigned char* GetOfferedRowData() const { return m_offeredRowData; }
    // The offered plain row's first key, when the merge compares by it.
    const ETRowComparator::Prefix& GetOfferedPrefix() const { return m_offeredPrefix; }
    void SetOfferedPrefix(const ETRowComparator::Prefix& in_prefix) { m_offeredPrefix = in_prefix; }
    // Recomputes the offered row after m_curRow or the block changed.
    void UpdateOfferedRow();

    uint64_t m_curRow;
    uint64_t m_endRow;
    DSI::RowBlock* m_curBlock;
    bool m_isBlockSorted;
    std::vector<uint64_t> m_sortedRows;
    // When the merge compares by prefixes: those of m_sortedRows' rows.
    std::vector<ETRowComparator::Prefix> m_sortedPrefixes;

private:
    // Kept, not computed, because the heap compares it many times per row.
    uint64_t m_offeredRow;
    const unsigned char* m_offeredRowData;
    ETRowComparator::Prefix m_offeredPrefix;
};

// The description of one merge step.
struct ETMergeInfo
{
    explicit ETMergeInfo(const std::atomic<bool>& in_cancel)
        : m_hasRanges(false), m_chunkCount(0), m_sortBlocks(true), m_cancel(&in_cancel)
    {
    }

    // Runs come from m_ranges (first and last row, inclusive); without
    // ranges every block is a run.
    bool m_hasRanges;
    std::vector<std::pair<uint64_t, uint64_t>> m_ranges;
    // Runs merged in this step.
    uint64_t m_chunkCount;
    // Each block is sorted in memory when it is loaded (the first pass).
    bool m_sortBlocks;
    const std::atomic<bool>* m_cancel;
};

// The heap order of chunks: as the order of a standard max-heap it keeps the
// chunk offering the smallest row on top.
class ETChunkComparator
{
public:
    explicit ETChunkComparator(ETRowComparator* in_rowComparator)
        : m_rowComparator(in_rowComparator), m_arePlainRows(false), m_arePrefixesUsed(false)
    {
    }

    // Whether the chunks' offered rows are compared as plain rows of the
    // row comparator's bound layout (every chunk's block of that layout),
    // and then first by the prefixes the chunks keep.
    void SetPlainRows(bool in_arePlainRows, bool in_arePrefixesUsed)
    {
        m_arePlainRows = in_arePlainRows;
        m_arePrefixesUsed = in_arePlainRows && in_arePrefixesUsed;
    }
    bool ArePrefixesUsed() const { return m_arePrefixesUsed; }

    // Whether chunk2's row sorts strictly before chunk1's.
    bool operator()(const ETChunk* in_chunk1, const ETChunk* in_chunk2) const
    {
        if (m_arePrefixesUsed)
        {
            return m_rowComparator->IsLessPlain(in_chunk2->GetOfferedPrefix(), in_chunk2->GetOfferedRowData(),
                                                in_chunk1->GetOfferedPrefix(), in_chunk1->GetOfferedRowData());
        }
        if (m_arePlainRows)
        {
            return m_rowComparator->IsLessPlain(in_chunk2->GetOfferedRowData(), in_chunk1->GetOfferedRowData());
        }
        return IsLessThroughBlocks(in_chunk1, in_chunk2);
    }

private:
    bool IsLessThroughBlocks(const ETChunk* in_chunk1, const ETChunk* in_chunk2) const;

    ETRowComparator* m_rowComparator;
    bool m_arePlainRows;
    bool m_arePrefixesUsed;
};

// Sorts every row of a swap manager within the blocks it may own: each block
// is sorted in memory as it is first read, then runs are merged up to
// in_maxFanIn at a time, pass after pass, between the source and a second
// manager of the same layout that hand blocks and their memory to each
// other, until one run is left. Over a source that never swapped, each block
// read to its end goes to the destination, and a step takes no more runs
// than the budget has blocks for, so rows that fit memory stay there. Rows
// with equal keys come out in any order. One object sorts once.
class ETMergeSort
{
public:
    // The comparator's key set is the caller's; it must outlive the sort.
    ETMergeSort(unsigned long in_maxFanIn, ETRowComparator& in_rowComparator);
    ~ETMergeSort();

    ETMergeSort(const ETMergeSort&) = delete;
    ETMergeSort& operator=(const ETMergeSort&) = delete;

    // Takes the rows out of the holder, sorts them and puts the sorted
    // manager (the same or a new one) back, on failure too (then partly
    // merged). The holder must not be empty and, with more than one block,
    // its manager must own 3 blocks at least and keep a minimum of 3 (both
    // internal assertions). The cancel flag is polled between rows.
    void Sort(Support::AutoPtr<DSI::SwapManager>& io_swapManager, const std::atomic<bool>& in_cancel);

    // The passes over the rows that the last Sort made (0 for one block or
    // none).
    uint64_t GetPassCount() const { return m_passCount; }

private:
    void SortOneBlock();
    void SortSeveralBlocks(const std::atomic<bool>& in_cancel);
    void MergeBlocks(const std::atomic<bool>& in_cancel);
    uint64_t MergePass(ETMergeInfo& io_info, uint64_t in_runCount);
    void MakeChunks(ETMergeInfo& io_info, uint64_t in_firstRun, uint64_t in_startRow);
    void MoveToRow(ETChunk& io_chunk, const ETMergeInfo& in_info);
    // The block's row numbers in the comparator's order.
    // With out_prefixes, also the prefixes of those rows when the
    // comparator has them (else it is emptied).
    void SortBlock(const DSI::RowBlock& in_block, std::vector<uint64_t>& out_order,
                   std::vector<ETRowComparator::Prefix>* out_prefixes);
    // The chunk's prefix of its offered row, when the heap compares by it.
    void UpdateOfferedPrefix(ETChunk& io_chunk) const;
    uint64_t MergeChunks(ETMergeInfo& io_info);
    // The chunk is done with its block: the destination takes the block's
    // memory when the source holds every row in memory, else the block may
    // leave memory as any other.
    void LeaveBlock(ETChunk& io_chunk);
    // The blocks the destination can have without swapping: those it owns
    // and those the budget grants below its low-memory threshold.
    uint64_t BlocksTheBudgetGrants() const;
    // Whether the source's blocks fit below the budget's low-memory threshold.
    bool IsSourceWithinTheBudget() const;
    // After a failure in a pass that handed blocks over: the rows not yet
    // merged follow the merged ones in the destination, which becomes the
    // source, so that every row is still there. False when that failed too.
    bool DrainPassIntoDestination();
    // Restores the heap after its top chunk moved to its next row.
    void ReplaceTop();
    // After a failure: the chunks' blocks may leave memory again and the
    // source keeps its first minimum, so that its rows can still be read.
    void ReleaseChunks();
    void ClearHeap();

    Support::AutoPtr<DSI::SwapManager> m_srcSwapMgr;
    Support::AutoPtr<DSI::SwapManager> m_dstSwapMgr;
    const unsigned long m_maxFanIn;
    ETRowComparator& m_rowComparator;
    std::vector<ETChunk*> m_mergeChunkHeap;
    Support::AutoPtr<ETChunkComparator> m_chunkComparator;
    // A block's rows with their prefixes while the block is sorted; kept to
    // spare an allocation per block.
    struct PrefixedRow
    {
        ETRowComparator::Prefix m_prefix;
        uint32_t m_index;
    };
    std::vector<PrefixedRow> m_prefixedRows;
    size_t m_initialMinimum;
    uint64_t m_passCount;
    // Whether the pass under way gave blocks of the source to the
    // destination: then the source alone no longer holds every row.
    bool m_isHandingOver = false;
    bool m_hasHandedOver = false;
    // The flag of the Sort in progress, polled within the sort of a block.
    const std::atomic<bool>* m_cancel = nullptr;
};

} // namespace SQLEngine
} // namespace Tavro
