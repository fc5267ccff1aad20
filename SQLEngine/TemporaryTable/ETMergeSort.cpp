// The external merge sort of a swap manager's rows.
#include "SQLEngine/ETMergeSort.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/IDriver.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace Tavro {
namespace SQLEngine {

namespace {

const Support::tavro_wstring MEM_ALLOC_ERROR(L"DSIMemAllocErr");

// How many rows ahead a chunk of a sorted block asks for its rows: its
// rows are read out of order, and one row ahead is too late to hide the
// load (measured: 8 is on the plateau).
const uint64_t PREFETCH_DISTANCE = 8;

// Two input blocks and one output block.
const size_t LEAST_OWNED_BLOCKS = 3;

// The sort of one block is one call of the standard sort, long enough on a
// large block to outlast a time-out: the cancel flag and the time-out are
// polled once per this many comparisons, and per this many rows written.
const uint32_t STEPS_PER_POLL = 4096;

// A comparison that polls the cancel flag and the time-out now and then.
// The sort copies it: the count is shared.
template <typename Less>
class PolledLess
{
public:
    PolledLess(const Less& in_less, const std::atomic<bool>& in_cancel, uint32_t& io_count)
        : m_less(in_less), m_cancel(&in_cancel), m_count(&io_count)
    {
    }

    template <typename Row>
    bool operator()(const Row& in_left, const Row& in_right)
    {
        if (0 == (++*m_count % STEPS_PER_POLL))
        {
            CheckAndThrowIfCanceled(*m_cancel);
        }
        return m_less(in_left, in_right);
    }

private:
    Less m_less;
    const std::atomic<bool>* m_cancel;
    uint32_t* m_count;
};

Support::ILogger* DriverLog()
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDSIDriver();
    return nullptr == driver ? nullptr : driver->GetDriverLog();
}

// One progress line to the trace channel (level 3) and, at debug level, the
// driver log; a failing logger costs the line only.
void LogLine(const char* in_function, const char* in_format, ...) __attribute__((format(printf, 2, 3)));

void LogLine(const char* in_function, const char* in_format, ...)
{
    try
    {
        Support::ILogger* log = DriverLog();
        const bool toLog = (nullptr != log) && (log->GetLogLevel() >= Support::LOG_DEBUG);
        if (!tavro_trace_on() && !toLog)
        {
            return;
        }
        char line[512];
        va_list args;
        va_start(args, in_format);
        std::vsnprintf(line, sizeof(line), in_format, args);
        va_end(args);
        TAVRO_TRACE(3, "%s: %s", in_function, line);
        if (toLog)
        {
            log->LogDebug("Tavro", "ETMergeSort", in_function, "%s", line);
        }
    }
    catch (...)
    {
    }
}

void LogManager(const char* in_function, const char* in_what, const DSI::SwapManager& in_manager)
{
    LogLine(in_function, "%s %p, blocks %llu, owned blocks %llu, min blocks %zu.", in_what,
            static_cast<const void*>(&in_manager), static_cast<unsigned long long>(in_manager.GetBlockCount()),
            static_cast<unsigned long long>(in_manager.GetOwnedBlockCount()), in_manager.GetMinBlockCount());
}

[[noreturn]] void ThrowPassMemoryError()
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_MEM_MGMT_ERR, Support::DSI_ERROR, MEM_ALLOC_ERROR));
}

} // namespace

void ETChunk::UpdateOfferedRow()
{
    if (!m_isBlockSorted)
    {
        m_offeredRow = m_curRow;
        m_offeredRowData = m_curBlock->GetPlainRow(m_offeredRow);
        return;
    }
    const uint64_t position = m_curRow - m_curBlock->GetStartRowNum();
    m_offeredRow = m_sortedRows[position];
    m_offeredRowData = m_curBlock->GetPlainRow(m_offeredRow);
    // The rows of a sorted block are read out of order: the next one is
    // loaded while the merge works on others.
    if (position + PREFETCH_DISTANCE < m_sortedRows.size())
    {
        m_curBlock->PrefetchRow(m_sortedRows[position + PREFETCH_DISTANCE]);
    }
}

bool ETChunkComparator::IsLessThroughBlocks(const ETChunk* in_chunk1, const ETChunk* in_chunk2) const
{
    TAVRO_ASSERT(in_chunk1 && in_chunk2);
    m_rowComparator->SetData(in_chunk2->m_curBlock, in_chunk1->m_curBlock);
    return (*m_rowComparator)(in_chunk2->GetOfferedRow(), in_chunk1->GetOfferedRow());
}

ETMergeSort::ETMergeSort(unsigned long in_maxFanIn, ETRowComparator& in_rowComparator)
    : m_maxFanIn(in_maxFanIn),
      m_rowComparator(in_rowComparator),
      m_chunkComparator(new ETChunkComparator(&in_rowComparator)),
      m_initialMinimum(0),
      m_passCount(0)
{
}

ETMergeSort::~ETMergeSort()
{
    ClearHeap();
}

void ETMergeSort::ClearHeap()
{
    for (ETChunk* chunk : m_mergeChunkHeap)
    {
        delete chunk;
    }
    m_mergeChunkHeap.clear();
}

void ETMergeSort::Sort(Support::AutoPtr<DSI::SwapManager>& io_swapManager, const std::atomic<bool>& in_cancel)
{
    TAVRO_ASSERT(!io_swapManager.IsNull());
    m_srcSwapMgr = std::move(io_swapManager);
    m_passCount = 0;
    m_cancel = &in_cancel;
    m_initialMinimum = m_srcSwapMgr->GetMinBlockCount();
    LogLine("Sort", "Src Swap Manager %p, Block count %llu, Owned block count %llu. Min owned block count %zu.",
            static_cast<void*>(m_srcSwapMgr.Get()), static_cast<unsigned long long>(m_srcSwapMgr->GetBlockCount()),
            static_cast<unsigned long long>(m_srcSwapMgr->GetOwnedBlockCount()), m_initialMinimum);
    try
    {
        if (!m_srcSwapMgr->AllocateToMinimumNumberOfOwnedBlocks())
        {
            TAVROTHROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, MEM_ALLOC_ERROR));
        }
        m_srcSwapMgr->MarkFinishAppending();
        m_srcSwapMgr->MarkFinishRetrieving(nullptr);
        if (0 == m_srcSwapMgr->GetBlockCount())
        {
            LogLine("Sort", "Nothing to sort, swap manager %p not changed.", static_cast<void*>(m_srcSwapMgr.Get()));
            io_swapManager = std::move(m_srcSwapMgr);
            return;
        }
        if (1 == m_srcSwapMgr->GetBlockCount())
        {
            SortOneBlock();
            io_swapManager = std::move(m_dstSwapMgr);
            return;
        }
        SortSeveralBlocks(in_cancel);
        LogLine("Sort", "Reset io swap manager to src - %p.", static_cast<void*>(m_srcSwapMgr.Get()));
        io_swapManager = std::move(m_srcSwapMgr);
    }
    catch (...)
    {
        LogLine("Sort", "Exception, reset io swap manager to src - %p.", static_cast<void*>(m_srcSwapMgr.Get()));
        if (m_hasHandedOver && !DrainPassIntoDestination())
        {
            // Blocks given away leave holes no read may fall into: an empty
            // store rather than one that claims rows it lacks.
            LogLine("Sort", "The rows not merged could not be kept.");
            try
            {
                m_srcSwapMgr->Reset();
            }
            catch (...)
            {
                // The failure that ended the sort is the one reported.
            }
        }
        ReleaseChunks();
        io_swapManager = std::move(m_srcSwapMgr);
        throw;
    }
}

void ETMergeSort::SortOneBlock()
{
    LogLine("Sort", "One block, create dest swap manager with min one block.");
    m_dstSwapMgr.Attach(new DSI::SwapManager(*m_srcSwapMgr, 1));
    DSI::RowBlock* block = nullptr;
    m_srcSwapMgr->MoveToRow(block, 0, false);
    std::vector<uint64_t> order;
    SortBlock(*block, order, nullptr);
    uint32_t written = 0;
    for (uint64_t row : order)
    {
        if (0 == (++written % STEPS_PER_POLL))
        {
            CheckAndThrowIfCanceled(*m_cancel);
        }
        m_dstSwapMgr->AppendRow()->WriteRow(*block, row);
    }
    // Never reported sorted past a cancel or the time-out.
    CheckAndThrowIfCanceled(*m_cancel);
    m_srcSwapMgr->MarkFinishRetrieving(block);
    LogLine("Sort", "Dest swap manager %p is the new io swap manager.", static_cast<void*>(m_dstSwapMgr.Get()));
    m_srcSwapMgr->SetMinBlockCount(0);
    m_dstSwapMgr->SetMinBlockCount(LEAST_OWNED_BLOCKS);
    const bool bBlocksTransferred =
        m_srcSwapMgr->TransferBlocksUntilDestinationReachesNumber(*m_dstSwapMgr, LEAST_OWNED_BLOCKS);
    TAVRO_ASSERT(bBlocksTransferred);
    // The sorted rows are the only ones now: the old manager goes.
    m_srcSwapMgr.Attach(nullptr);
}

void ETMergeSort::SortSeveralBlocks(const std::atomic<bool>& in_cancel)
{
    // The texts of these assertions name the least owned blocks as 3.
    const size_t initialMinimum = m_initialMinimum;
    TAVRO_ASSERT(3 <= m_srcSwapMgr->GetOwnedBlockCount());
    TAVRO_ASSERT(3 <= initialMinimum);
    LogLine("Sort", "Set min blocks for src swap manager to two.");
    m_srcSwapMgr->SetMinBlockCount(2);
    LogLine("Sort", "Set min blocks for dest swap manager to one.");
    m_dstSwapMgr.Attach(new DSI::SwapManager(*m_srcSwapMgr, 1));
    MergeBlocks(in_cancel);
    // Passes stopped by the flag leave runs unmerged: never sorted in name.
    CheckAndThrowIfCanceled(in_cancel);
    m_dstSwapMgr.Attach(nullptr);
    TAVRO_ASSERT(3 <= m_srcSwapMgr->GetOwnedBlockCount());
    LogLine("Sort", "Set min blocks for src to initial minimum %zu.", m_initialMinimum);
    m_srcSwapMgr->SetMinBlockCount(m_initialMinimum);
    // Fewer blocks than the minimum serve the reads as well.
    const bool allocated = m_srcSwapMgr->AllocateToMinimumNumberOfOwnedBlocks();
    LogLine("Sort", "Allocated min blocks - %s.", allocated ? "Y" : "N");
    m_srcSwapMgr->MarkFinishAppending();
    m_srcSwapMgr->MarkFinishRetrieving(nullptr);
}

void ETMergeSort::MergeBlocks(const std::atomic<bool>& in_cancel)
{
    uint64_t runs = m_srcSwapMgr->GetBlockCount();
    LogLine("MergeBlocks", "Block count %llu.", static_cast<unsigned long long>(runs));
    ETMergeInfo info(in_cancel);
    while (!in_cancel.load() && runs >= 2)
    {
        runs = MergePass(info, runs);
        ++m_passCount;
    }
    LogLine("MergeBlocks", "Set dest manager min blocks to zero.");
    m_dstSwapMgr->SetMinBlockCount(0);
    m_dstSwapMgr->TransferBlocksUntilDestinationReachesNumber(*m_srcSwapMgr, LEAST_OWNED_BLOCKS);
    LogManager("MergeBlocks", "Final src manager", *m_srcSwapMgr);
    LogManager("MergeBlocks", "Final dest manager", *m_dstSwapMgr);
}

uint64_t ETMergeSort::MergePass(ETMergeInfo& io_info, uint64_t in_runCount)
{
    m_srcSwapMgr->SetMinBlockCount(2);
    m_dstSwapMgr->SetMinBlockCount(1);
    LogLine("MergeBlocks", "Set min owned block for src-2 and dest-1.");
    uint64_t mergeFanIn = std::min<uint64_t>(
        {m_maxFanIn, m_srcSwapMgr->GetOwnedBlockCount() + m_dstSwapMgr->GetOwnedBlockCount() - 1, in_runCount});
    m_dstSwapMgr->Reset();
    LogLine("MergeBlocks", "Reset dest swap manager.");
    TAVRO_ASSERT((3 <= m_srcSwapMgr->GetOwnedBlockCount() + m_dstSwapMgr->GetOwnedBlockCount()) && (2 <= mergeFanIn));
    m_dstSwapMgr->TransferBlocksUntilDestinationReachesNumber(*m_srcSwapMgr, mergeFanIn);
    if (!m_srcSwapMgr->AllocateToMinimumNumberOfOwnedBlocks())
    {
        ThrowPassMemoryError();
    }
    // A destination that handed every block over in the pass before starts
    // with one of the source's, as appending needs a block it owns.
    if (0 == m_dstSwapMgr->GetOwnedBlockCount() &&
        !m_srcSwapMgr->TransferBlocksUntilDestinationReachesNumber(*m_dstSwapMgr, 1))
    {
        ThrowPassMemoryError();
    }
    // A source that never swapped holds all its rows in memory: each block
    // the merge has read to its end then serves the destination, so that
    // rows that fit memory once need not fit it twice. A source that swapped
    // keeps its blocks to read the others back into.
    m_isHandingOver = !m_srcSwapMgr->HasSwapDevice();
    m_hasHandedOver = false;
    mergeFanIn = std::min<uint64_t>(m_maxFanIn, m_srcSwapMgr->GetOwnedBlockCount());
    if (m_isHandingOver && IsSourceWithinTheBudget())
    {
        // The runs of a step end together: their blocks come free only once
        // it has written about one block per run. As many runs as the budget
        // still has blocks for keep those writes in memory. (Rows beyond the
        // threshold swap anyway: they merge in the fewest passes.)
        mergeFanIn = std::min(mergeFanIn, std::max<uint64_t>(2, BlocksTheBudgetGrants()));
    }

    // The pass's blocks share the source's layout: the heap then compares
    // the offered rows' bytes without going through their blocks.
    const bool arePlainRows = m_rowComparator.BindPlainLayout(m_srcSwapMgr->GetBlockProperties());
    m_chunkComparator->SetPlainRows(arePlainRows, arePlainRows && m_rowComparator.HasPlainRowPrefix());
    std::vector<std::pair<uint64_t, uint64_t>> newRuns;
    uint64_t openFirst = 0;
    for (uint64_t firstRun = 0; firstRun < in_runCount && !io_info.m_cancel->load(); firstRun += mergeFanIn)
    {
        io_info.m_chunkCount = std::min(mergeFanIn, in_runCount - firstRun);
        MakeChunks(io_info, firstRun, openFirst);
        const uint64_t written = MergeChunks(io_info);
        newRuns.emplace_back(openFirst, openFirst + written - 1);
        openFirst += written;
    }
    // A pass cut short holds only some rows: the source keeps them all.
    CheckAndThrowIfCanceled(*io_info.m_cancel);
    io_info.m_ranges.swap(newRuns);
    io_info.m_hasRanges = true;
    io_info.m_sortBlocks = false;

    m_dstSwapMgr->MarkFinishAppending();
    m_dstSwapMgr->MarkFinishedWriting(true);
    LogLine("MergeBlocks", "Swap the destination and source.");
    std::swap(m_srcSwapMgr, m_dstSwapMgr);
    m_hasHandedOver = false;
    LogManager("MergeBlocks", "New src manager", *m_srcSwapMgr);
    return io_info.m_ranges.size();
}

void ETMergeSort::MakeChunks(ETMergeInfo& io_info, uint64_t in_firstRun, uint64_t in_startRow)
{
    CheckAndThrowIfCanceled(*io_info.m_cancel);
    for (uint64_t i = 0; i < io_info.m_chunkCount; ++i)
    {
        Support::AutoPtr<ETChunk> chunk(io_info.m_hasRanges ? new ETChunk(io_info.m_ranges[in_firstRun + i].first,
                                                                          io_info.m_ranges[in_firstRun + i].second)
                                                            : new ETChunk(in_startRow, in_startRow));
        MoveToRow(*chunk, io_info);
        TAVRO_ASSERT(chunk->m_curBlock);
        TAVRO_ASSERT(chunk->m_curRow == chunk->m_curBlock->GetStartRowNum());
        if (!io_info.m_hasRanges)
        {
            chunk->m_endRow = in_startRow + chunk->m_curBlock->GetNumRows() - 1;
            in_startRow += chunk->m_curBlock->GetNumRows();
        }
        m_mergeChunkHeap.reserve(m_mergeChunkHeap.size() + 1);
        m_mergeChunkHeap.push_back(chunk.Detach());
        std::push_heap(m_mergeChunkHeap.begin(), m_mergeChunkHeap.end(), *m_chunkComparator);
        CheckAndThrowIfCanceled(*io_info.m_cancel);
    }
}

void ETMergeSort::MoveToRow(ETChunk& io_chunk, const ETMergeInfo& in_info)
{
    if ((nullptr != io_chunk.m_curBlock) && io_chunk.m_curBlock->HasRow(io_chunk.m_curRow))
    {
        // Most rows of a run lie in the block of the row before.
        io_chunk.UpdateOfferedRow();
        UpdateOfferedPrefix(io_chunk);
        return;
    }
    const bool loaded = m_srcSwapMgr->MoveToRow(io_chunk.m_curBlock, io_chunk.m_curRow, true);
    TAVRO_ASSERT(NULL != io_chunk.m_curBlock);
    if (loaded && in_info.m_sortBlocks)
    {
        SortBlock(*io_chunk.m_curBlock, io_chunk.m_sortedRows,
                  m_chunkComparator->ArePrefixesUsed() ? &io_chunk.m_sortedPrefixes : nullptr);
        io_chunk.m_isBlockSorted = true;
    }
    if (&io_chunk.m_curBlock->GetProperties() != &m_srcSwapMgr->GetBlockProperties())
    {
        // Not expected of the source's blocks, but then no plain rows.
        m_chunkComparator->SetPlainRows(false, false);
    }
    io_chunk.UpdateOfferedRow();
    UpdateOfferedPrefix(io_chunk);
}

void ETMergeSort::SortBlock(const DSI::RowBlock& in_block, std::vector<uint64_t>& out_order,
                            std::vector<ETRowComparator::Prefix>* out_prefixes)
{
    CheckAndThrowIfCanceled(*m_cancel);
    uint32_t comparisons = 0;
    m_rowComparator.SetData(&in_block);
    if (!m_rowComparator.AreBlocksPlain() || !m_rowComparator.HasPlainRowPrefix())
    {
        in_block.SortRows(PolledLess<ETRowComparator>(m_rowComparator, *m_cancel, comparisons), out_order);
        if (nullptr != out_prefixes)
        {
            out_prefixes->clear();
        }
        return;
    }
    // Sorting the rows with their first key beside them spares most
    // comparisons the loads of the rows.
    const uint32_t rowCount = in_block.GetNumRows();
    const uint64_t firstRow = in_block.GetStartRowNum();
    const uint64_t rowSize = in_block.GetProperties().GetMaxRowSize();
    const unsigned char* const rows = (0 == rowCount) ? nullptr : in_block.GetPlainRow(firstRow);
    m_prefixedRows.resize(rowCount);
    for (uint32_t index = 0; index < rowCount; ++index)
    {
        m_prefixedRows[index] = PrefixedRow{m_rowComparator.GetPlainPrefix(rows + index * rowSize), index};
    }
    const ETRowComparator& comparator = m_rowComparator;
    const auto isLess = [&comparator, rows, rowSize](const PrefixedRow& in_left, const PrefixedRow& in_right) {
        return comparator.IsLessPlain(in_left.m_prefix, rows + in_left.m_index * rowSize, in_right.m_prefix,
                                      rows + in_right.m_index * rowSize);
    };
    std::sort(m_prefixedRows.begin(), m_prefixedRows.end(),
              PolledLess<decltype(isLess)>(isLess, *m_cancel, comparisons));
    out_order.resize(rowCount);
    for (uint32_t position = 0; position < rowCount; ++position)
    {
        out_order[position] = firstRow + m_prefixedRows[position].m_index;
    }
    if (nullptr != out_prefixes)
    {
        // The merge then takes each offered row's prefix from here instead
        // of loading the row.
        out_prefixes->resize(rowCount);
        for (uint32_t position = 0; position < rowCount; ++position)
        {
            (*out_prefixes)[position] = m_prefixedRows[position].m_prefix;
        }
    }
}

void ETMergeSort::UpdateOfferedPrefix(ETChunk& io_chunk) const
{
    if (m_chunkComparator->ArePrefixesUsed())
    {
        if (io_chunk.m_isBlockSorted && !io_chunk.m_sortedPrefixes.empty())
        {
            io_chunk.SetOfferedPrefix(
                io_chunk.m_sortedPrefixes[io_chunk.m_curRow - io_chunk.m_curBlock->GetStartRowNum()]);
            return;
        }
        // Read once per row here, the first key then decides most of the
        // heap's comparisons without loading the rows.
        io_chunk.SetOfferedPrefix(m_rowComparator.GetPlainPrefix(io_chunk.GetOfferedRowData()));
    }
}

uint64_t ETMergeSort::MergeChunks(ETMergeInfo& io_info)
{
    TAVRO_ASSERT(!m_mergeChunkHeap.empty());
    CheckAndThrowIfCanceled(*io_info.m_cancel);
    uint64_t written = 0;
    DSI::RowBlock* output = nullptr;
    while (!m_mergeChunkHeap.empty())
    {
        ETChunk* chunk = m_mergeChunkHeap.front();
        output = m_dstSwapMgr->AppendRow();
        output->WriteRow(*chunk->m_curBlock, chunk->GetOfferedRow());
        ++written;
        ++chunk->m_curRow;
        if (chunk->m_curRow > chunk->m_endRow)
        {
            LeaveBlock(*chunk);
            std::pop_heap(m_mergeChunkHeap.begin(), m_mergeChunkHeap.end(), *m_chunkComparator);
            m_mergeChunkHeap.pop_back();
            delete chunk;
        }
        else
        {
            if (m_isHandingOver && !chunk->m_curBlock->HasRow(chunk->m_curRow))
            {
                LeaveBlock(*chunk);
            }
            MoveToRow(*chunk, io_info);
            ReplaceTop();
        }
        CheckAndThrowIfCanceled(*io_info.m_cancel);
    }
    if (nullptr != output)
    {
        m_dstSwapMgr->CloseBlockForWrite(output);
    }
    return written;
}

uint64_t ETMergeSort::BlocksTheBudgetGrants() const
{
    const DSI::MemoryManager& memory = *DSI::MemoryManager::GetInstance();
    const uint64_t threshold = memory.GetLowMemoryThreshold();
    const uint64_t allocated = memory.GetAllocatedMemorySize();
    const uint64_t free = (allocated < threshold) ? threshold - allocated : 0;
    return m_dstSwapMgr->GetOwnedBlockCount() + free / m_srcSwapMgr->GetBlockProperties().GetBlockMemory();
}

bool ETMergeSort::IsSourceWithinTheBudget() const
{
    const uint64_t threshold = DSI::MemoryManager::GetInstance()->GetLowMemoryThreshold();
    return m_srcSwapMgr->GetOwnedBlockCount() <= threshold / m_srcSwapMgr->GetBlockProperties().GetBlockMemory();
}

void ETMergeSort::LeaveBlock(ETChunk& io_chunk)
{
    DSI::RowBlock* const block = io_chunk.m_curBlock;
    if (!m_isHandingOver)
    {
        m_srcSwapMgr->MarkFinishRetrieving(block);
        return;
    }
    // Runs never share a block: no other chunk reads this one.
    io_chunk.m_curBlock = nullptr;
    m_srcSwapMgr->HandOverReadBlock(*block, *m_dstSwapMgr);
    m_hasHandedOver = true;
}

bool ETMergeSort::DrainPassIntoDestination()
{
    try
    {
        for (ETChunk* chunk : m_mergeChunkHeap)
        {
            // The chunk's current row was not written yet: the drain starts
            // there. A sorted block is a whole run, read in its order.
            for (; chunk->m_curRow <= chunk->m_endRow; ++chunk->m_curRow)
            {
                if (nullptr != chunk->m_curBlock && !chunk->m_curBlock->HasRow(chunk->m_curRow))
                {
                    LeaveBlock(*chunk);
                }
                if (!chunk->m_isBlockSorted)
                {
                    m_srcSwapMgr->MoveToRow(chunk->m_curBlock, chunk->m_curRow, true);
                }
                chunk->UpdateOfferedRow();
                m_dstSwapMgr->AppendRow()->WriteRow(*chunk->m_curBlock, chunk->GetOfferedRow());
            }
            if (nullptr != chunk->m_curBlock)
            {
                LeaveBlock(*chunk);
            }
        }
        ClearHeap();
        // The runs of a pass cover the source's rows in order: the runs not
        // begun are the rows past those written.
        // Each block copied serves the copy of the next, as in the merge.
        DSI::RowBlock* block = nullptr;
        for (uint64_t row = m_dstSwapMgr->GetRowCount(); row < m_srcSwapMgr->GetRowCount(); ++row)
        {
            if (nullptr != block && !block->HasRow(row))
            {
                m_srcSwapMgr->HandOverReadBlock(*block, *m_dstSwapMgr);
                block = nullptr;
            }
            m_srcSwapMgr->MoveToRow(block, row, true);
            m_dstSwapMgr->AppendRow()->WriteRow(*block, row);
        }
        if (nullptr != block)
        {
            m_srcSwapMgr->HandOverReadBlock(*block, *m_dstSwapMgr);
        }
        m_dstSwapMgr->MarkFinishAppending();
        m_dstSwapMgr->MarkFinishedWriting(true);
        std::swap(m_srcSwapMgr, m_dstSwapMgr);
        m_hasHandedOver = false;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void ETMergeSort::ReplaceTop()
{
    // The top chunk offers its next row: one sift instead of a pop and a
    // push. Down to a leaf by the better child, then up to the chunk's place
    // (fewer comparisons than sifting down with a comparison at each level).
    const ETChunkComparator& isBelow = *m_chunkComparator;
    std::vector<ETChunk*>& heap = m_mergeChunkHeap;
    const size_t size = heap.size();
    ETChunk* const top = heap.front();
    size_t hole = 0;
    size_t child = 2;
    for (; child < size; child = 2 * hole + 2)
    {
        if (isBelow(heap[child], heap[child - 1]))
        {
            --child;
        }
        heap[hole] = heap[child];
        hole = child;
    }
    if (child == size)
    {
        heap[hole] = heap[child - 1];
        hole = child - 1;
    }
    while (hole > 0)
    {
        const size_t parent = (hole - 1) / 2;
        if (!isBelow(heap[parent], top))
        {
            break;
        }
        heap[hole] = heap[parent];
        hole = parent;
    }
    heap[hole] = top;
}

void ETMergeSort::ReleaseChunks()
{
    if (m_srcSwapMgr.IsNull())
    {
        ClearHeap();
        return;
    }
    for (ETChunk* chunk : m_mergeChunkHeap)
    {
        if (nullptr != chunk->m_curBlock)
        {
            m_srcSwapMgr->MarkFinishRetrieving(chunk->m_curBlock);
        }
    }
    ClearHeap();
    m_srcSwapMgr->SetMinBlockCount(m_initialMinimum);
    if (!m_dstSwapMgr.IsNull())
    {
        try
        {
            m_dstSwapMgr->SetMinBlockCount(0);
            m_dstSwapMgr->TransferBlocksUntilDestinationReachesNumber(*m_srcSwapMgr, m_initialMinimum);
        }
        catch (...)
        {
            // Blocks the source lacks come from the budget when it reads.
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
