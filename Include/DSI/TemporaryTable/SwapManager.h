#pragma once

#include "DSI/TemporaryTable/ISwapAssistant.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/SwapDevice.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tavro {
namespace DSI {

class IColumn;
class IColumns;
class IMemoryContext;

// The row blocks of one temporary row store. Rows are appended into the most
// recently started block; a full block is followed by one from the pool of
// empty blocks, one newly allocated from the memory budget, or one whose
// rows were written out to the swap device. Reading finds the block that
// holds a row among the resident ones, or reads it back from the device.
// Which block leaves memory, and whether another may be allocated, is the
// swap assistant's decision.
//
// Compressed stores pass one column encoder from block to block. Between two
// blocks it is parked in a cache block, and every block whose appending ends
// gives it back there, so that at most one block at a time is writable.
//
// Memory is booked with the memory manager in units of the block memory
// (the block size plus the block object) under the manager's own token.
// Used by one thread at a time.
class SwapManager
{
public:
    // A store over the columns (with the extra column after them, when given),
    // cells of long data limited to in_columnWidthLimit bytes, and those of
    // wide text to their split width when in_splitsWideText (the owner keeps
    // longer values elsewhere). Memory for the minimum number of blocks (one
    // more for the encoder's cache block when compressed) is reserved now and
    // allocated by the first append.
    SwapManager(const IMemoryContext& in_memoryContext, size_t in_hintBlockSize, IColumns* in_columns,
                IColumn* in_extraColumn, uint32_t in_columnWidthLimit, size_t in_minBlockCount,
                Support::AutoPtr<ISwapAssistant> in_swapAssistant, bool in_useCompression,
                bool in_splitsWideText = false);

    // An empty store with the source's layout and context and a clone of its
    // assistant, whose minimum of blocks comes from the budget or, failing
    // that, from the source ("DSIMemAllocErr" when neither suffices).
    SwapManager(SwapManager& io_source, size_t in_minBlockCount);

    // Gives back everything booked under the manager's token.
    ~SwapManager();

    SwapManager(const SwapManager&) = delete;
    SwapManager& operator=(const SwapManager&) = delete;

    // Appends a row and returns the block that holds it; the caller writes the
    // row's cells into that block.
    RowBlock* AppendRow();

    // The current block takes no more rows; appending may resume in a new block.
    void MarkFinishAppending();

    // The block takes no further rows.
    void CloseBlockForWrite(RowBlock* in_block);

    // No more rows until Reset. With in_releaseCache the encoder's cache block
    // becomes an ordinary pool block.
    void MarkFinishedWriting(bool in_releaseCache);

    // Makes io_block the readable block that holds the row; true when it was
    // replaced. "SwapInvalidRowNum" for a row not below the row count.
    bool MoveToRow(RowBlock*& io_block, uint64_t in_rowNumber, bool in_releaseOldBlock)
    {
        // A scan's step within the block it reads: that block is readable
        // and holds only counted rows, and no appending is to be finished.
        if (nullptr != io_block && io_block == m_readBlock && nullptr == m_mraBlock && io_block->HasRow(in_rowNumber))
        {
            return false;
        }
        return PositionOnRow(io_block, in_rowNumber, in_releaseOldBlock);
    }

    // The reader left the block (null: the block last positioned).
    void MarkFinishRetrieving(RowBlock* in_block);

    uint64_t GetRowCount() const { return m_rowCount; }
    uint64_t GetBlockCount() const { return m_blockCount; }
    size_t GetOwnedBlockCount() const { return m_blocksInService.size() + m_blockPool.size(); }
    size_t GetMinBlockCount() const { return m_minBlockCount; }
    // Owned blocks are neither transferred nor freed below the minimum; a
    // raised minimum is reached by the next allocation to it.
    void SetMinBlockCount(size_t in_minBlockCount) { m_minBlockCount = in_minBlockCount; }
    const RowBlockProperties& GetBlockProperties() const { return m_blockProperties; }
    // Whether a swap device was ever needed.
    bool HasSwapDevice() const { return !m_swapDevice.IsNull(); }

    // Grows to the minimum number of blocks; false when the assistant or the
    // budget refuses one.
    bool AllocateToMinimumNumberOfOwnedBlocks();

    // Drops every row; every block goes to the pool and stays charged.
    void Reset();

    // Gives pool blocks above the minimum back to the budget.
    void FreePool();

    // Moves one block (and, from the second form, its charge) to another
    // manager of the same layout.
    bool TransferBlock(SwapManager& io_dest);
    bool TransferBlocksUntilDestinationReachesNumber(SwapManager& io_dest, uint64_t in_count);

    // Moves a resident block whose rows no reader wants any more, with its
    // charge, to another manager of the same layout as an empty block. Its
    // rows are gone from this store: it must not read them again before a
    // Reset.
    void HandOverReadBlock(RowBlock& io_block, SwapManager& io_dest);

private:
    friend class SwapDevice;

    using BlockList = std::vector<std::unique_ptr<RowBlock>>;

    // Callbacks of the swap device.
    void SerializeRowBlock(RowBlock& in_block, void*& out_buffer, int64_t& out_length);
    void* GetRowBlockBuffer(RowBlock& in_block, int64_t in_length);

    void LogBlockStatistics(const char* in_functionName, const char* in_result) const;
    bool AllocateBlocks(uint32_t in_count, bool in_needCache);
    void CacheWriteDS(RowBlock& io_block);
    void FinishAppendingBlock();
    RowBlock* AppendRowInNewBlock(uint64_t in_startRow);
    RowBlock* GetFreeBlock();
    RowBlock* GetBlockBySwapping();
    void PrepareForRead(RowBlock& io_block);
    bool PositionOnRow(RowBlock*& io_block, uint64_t in_rowNumber, bool in_releaseOldBlock);
    RowBlock* GetBlockForRead(uint64_t in_rowNumber);
    RowBlock* ReadBlockBack(uint64_t in_rowNumber);
    void InitializeSwapDevice();
    std::unique_ptr<RowBlock> RemoveBlockFromService(RowBlock& in_block);
    std::unique_ptr<RowBlock> NewBlock() const;
    bool IsWaitingForCache() const { return m_useCompression && !m_cacheDS; }
    uint64_t BlockMemory(uint64_t in_count) const;

    Support::AutoPtr<SwapDevice> m_swapDevice;
    uint64_t m_rowCount;
    uint64_t m_blockCount;
    Support::AutoPtr<ISwapAssistant> m_swapAssistant;
    RowBlock* m_mraBlock;
    RowBlock* m_readBlock;
    RowBlockProperties m_blockProperties;
    const bool m_useCompression;
    BlockList m_blocksInService;
    BlockList m_blockPool;
    size_t m_minBlockCount;
    std::unique_ptr<RowBlock> m_cacheDS;
    const IMemoryContext& m_memoryContext;
    const void* m_memoryToken;
    bool m_isFinishedWriting;
};

} // namespace DSI
} // namespace Tavro
