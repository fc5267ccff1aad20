// The row blocks of one temporary row store: appending, reading back,
// swapping out under the memory budget, and handing blocks between stores.
#include "DSI/TemporaryTable/SwapManager.h"

#include "../Storage/StorageReport.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/IDriver.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <algorithm>
#include <limits>

namespace Tavro {
namespace DSI {

namespace {

const Support::tavro_wstring SWP_EK_MEM_ALLOC_ERROR(L"DSIMemAllocErr");
const Support::tavro_wstring SWP_EK_INVALID_ROW_NUM(L"SwapInvalidRowNum");

const char* const LOG_NAMESPACE = "Tavro";
const char* const LOG_CLASS = "SwapManager";

// An image must fit a 32-bit length.
const int64_t LARGEST_IMAGE = int64_t(1) << 31;

[[noreturn]] void ThrowMemoryError()
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, SWP_EK_MEM_ALLOC_ERROR));
}

// Gives null when the singleton holds no driver. LogBlockStatistics tests for that, so its callers
// need no check of their own.
Support::ILogger* DriverLog()
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    return nullptr == driver ? nullptr : driver->GetDriverLog();
}

MemoryManager& Memory()
{
    return *MemoryManager::GetInstance();
}

// The store counts blocks in size_t while the memory manager is handed 32-bit counts. The checked
// cast makes a count of 4294967296 or more throw instead of wrapping round to a tiny request.
uint32_t BlockCountOf(size_t in_count)
{
    return Support::tavro_number_cast_throw<uint32_t>(in_count, __func__, __FILE__, __LINE__);
}

} // namespace

// Construction ----------------------------------------------------------------------------------------

SwapManager::SwapManager(const IMemoryContext& in_memoryContext, size_t in_hintBlockSize, IColumns* in_columns,
                         IColumn* in_extraColumn, uint32_t in_columnWidthLimit, size_t in_minBlockCount,
                         Support::AutoPtr<ISwapAssistant> in_swapAssistant, bool in_useCompression,
                         bool in_splitsWideText)
    : m_rowCount(0),
      m_blockCount(0),
      m_swapAssistant(std::move(in_swapAssistant)),
      m_mraBlock(nullptr),
      m_readBlock(nullptr),
      m_blockProperties(in_columns, in_extraColumn, in_columnWidthLimit, in_hintBlockSize, in_useCompression,
                        in_splitsWideText),
      m_useCompression(in_useCompression),
      m_minBlockCount(in_minBlockCount),
      m_memoryContext(in_memoryContext),
      m_memoryToken(nullptr),
      m_isFinishedWriting(false)
{
    TAVRO_ASSERT(nullptr != in_columns);
    TAVRO_ASSERT(0 < in_hintBlockSize);
    // The assistant is called without a null check wherever a block is added, finished or given
    // up, so the store cannot work without one.
    TAVRO_ASSERT(!m_swapAssistant.IsNull());
    m_memoryToken = Memory().GetUniqueMemoryToken();
    try
    {
        // Compression takes one block beyond the minimum, the cache that holds the encoder between
        // two written blocks: a minimum of 5 reserves 6. No block is created yet.
        // AllocateToMinimumNumberOfOwnedBlocks draws on this reservation at the first append.
        const size_t blocks = m_minBlockCount + (m_useCompression ? 1 : 0);
        Memory().ReserveBlocks(m_memoryContext, m_memoryToken, BlockCountOf(blocks),
                               m_blockProperties.GetBlockMemory());
        LogBlockStatistics("SwapManager", nullptr);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the token has to
        // be given back here.
        Memory().ReleaseMemoryToken(m_memoryToken);
        throw;
    }
}

// Makes an empty store with the source's block properties, compression setting and memory context,
// and with a clone of its assistant; no rows are taken over. Blocks come from the memory manager
// first and from the source for the shortfall. The source is therefore changed: it can lose its
// cache block, pool blocks and even blocks in service.
SwapManager::SwapManager(SwapManager& io_source, size_t in_minBlockCount)
    : m_rowCount(0),
      m_blockCount(0),
      m_swapAssistant(io_source.m_swapAssistant->Clone()),
      m_mraBlock(nullptr),
      m_readBlock(nullptr),
      m_blockProperties(io_source.m_blockProperties),
      m_useCompression(io_source.m_useCompression),
      m_minBlockCount(in_minBlockCount),
      m_memoryContext(io_source.m_memoryContext),
      m_memoryToken(Memory().GetUniqueMemoryToken()),
      m_isFinishedWriting(false)
{
    try
    {
        TAVRO_STORAGE_LINE(DEBUG_LINE, 3, DriverLog(), LOG_NAMESPACE, LOG_CLASS, "SwapManager",
                           "From %p, To %p, Min Block count %zu.", static_cast<void*>(&io_source),
                           static_cast<void*>(this), in_minBlockCount);
        if (io_source.m_isFinishedWriting && io_source.m_cacheDS)
        {
            // The source writes no more; its encoder cache serves this store.
            m_cacheDS = std::move(io_source.m_cacheDS);
            // The cache block was made with the source's properties and is charged to the source's
            // token. Both must change over with it, or the budget would go on counting it against
            // the source.
            m_cacheDS->SetProperties(m_blockProperties);
            Memory().TransferAllocationBetweenRequesters(io_source.m_memoryToken, m_memoryToken, m_memoryContext,
                                                         m_blockProperties.GetBlockMemory());
        }
        const bool needCache = IsWaitingForCache();
        const size_t wanted = m_minBlockCount + (needCache ? 1 : 0);
        uint32_t granted = 0;
        if (0 < wanted)
        {
            // The last argument is false here and true in AllocateToMinimumNumberOfOwnedBlocks,
            // because this constructor has made no reservation to draw on. The grant may be
            // smaller than the count asked for.
            granted = Memory().AllocateBlocks(m_memoryContext, m_memoryToken, BlockCountOf(wanted),
                                              m_blockProperties.GetBlockMemory(), false);
            AllocateBlocks(granted, needCache);
        }
        // With a minimum of 5 and a cache needed, 6 blocks are wanted. A grant of 4 becomes one
        // cache and three pool blocks, so the source has to hand over two more. Construction fails
        // if it cannot.
        if (granted < wanted && !io_source.TransferBlocksUntilDestinationReachesNumber(*this, m_minBlockCount))
        {
            ThrowMemoryError();
        }
        LogBlockStatistics("SwapManager", nullptr);
    }
    catch (...)
    {
        Memory().ReleaseMemoryToken(m_memoryToken);
        throw;
    }
}

// Gives back the budget held under the token. The blocks themselves are freed afterwards, with the
// members that own them.
SwapManager::~SwapManager()
{
    Memory().ReleaseMemoryToken(m_memoryToken);
}

// Creates a block without charging it to the budget. The caller must hold a charge for it already,
// and must return that charge if this throws.
std::unique_ptr<RowBlock> SwapManager::NewBlock() const
{
    return std::unique_ptr<RowBlock>(new RowBlock(m_blockProperties));
}

uint64_t SwapManager::BlockMemory(uint64_t in_count) const
{
    return in_count * m_blockProperties.GetBlockMemory();
}

// Allocation ------------------------------------------------------------------------------------------

bool SwapManager::AllocateBlocks(uint32_t in_count, bool in_needCache)
{
    // Creates blocks that the memory manager has already granted. The first one becomes the cache
    // if one is needed, the others go to the pool: a count of 4 with a cache needed gives one
    // cache and three pool blocks. The result tells whether the cache is still missing, which
    // stays true for a count of 0.
    std::unique_ptr<RowBlock> cache;
    BlockList blocks;
    try
    {
        for (uint32_t made = 0; made < in_count; ++made)
        {
            if (in_needCache && !cache)
            {
                cache = NewBlock();
                continue;
            }
            blocks.push_back(NewBlock());
        }
        // Last step that can throw. The new blocks are still held by locals, so a failure up to
        // here leaves the members as they were, and the moves below need no further memory.
        m_blockPool.reserve(m_blockPool.size() + blocks.size());
    }
    catch (...)
    {
        TAVRO_STORAGE_LINE(ERROR_LINE, 1, DriverLog(), LOG_NAMESPACE, LOG_CLASS, "AllocateBlocks",
                           "Failed to create %u blocks.", in_count);
        throw;
    }
    if (cache)
    {
        m_cacheDS = std::move(cache);
        in_needCache = false;
    }
    for (std::unique_ptr<RowBlock>& block : blocks)
    {
        m_blockPool.push_back(std::move(block));
    }
    LogBlockStatistics("AllocateBlocks", nullptr);
    return in_needCache;
}

// Brings the store up to its minimum plus the cache block, first in one request against the
// reservation, then block by block. False means that the budget or the assistant refused a block;
// the blocks obtained until then stay with the store.
bool SwapManager::AllocateToMinimumNumberOfOwnedBlocks()
{
    const bool needCache = IsWaitingForCache();
    if (GetOwnedBlockCount() >= m_minBlockCount && !needCache)
    {
        LogBlockStatistics("AllocateToMinimumNumberOfOwnedBlocks", "Already above minimum blocks");
        return true;
    }
    bool cacheMissing = needCache;
    if (0 == GetOwnedBlockCount())
    {
        // The first call draws on the reservation made at construction.
        const uint32_t granted =
            Memory().AllocateBlocks(m_memoryContext, m_memoryToken, BlockCountOf(m_minBlockCount + (needCache ? 1 : 0)),
                                    m_blockProperties.GetBlockMemory(), true);
        try
        {
            cacheMissing = AllocateBlocks(granted, needCache);
        }
        catch (...)
        {
            // The grant is charged, but AllocateBlocks kept none of its blocks when it threw, so
            // the whole grant goes back.
            Memory().ReleaseBlock(m_memoryToken, BlockMemory(granted));
            throw;
        }
    }
    // Owned blocks above the minimum do not stand in for a missing cache block.
    const size_t owned = GetOwnedBlockCount();
    // With a minimum of 5 and a cache needed, a grant of 4 leaves three owned blocks and no
    // missing cache, so 2 remain to allocate. After a grant of 0 it is 5 + 1 = 6.
    size_t toAllocate = (owned < m_minBlockCount ? m_minBlockCount - owned : 0) + (cacheMissing ? 1 : 0);
    TAVRO_STORAGE_LINE(DEBUG_LINE, 3, DriverLog(), LOG_NAMESPACE, LOG_CLASS, "AllocateToMinimumNumberOfOwnedBlocks",
                       "Blocks to allocate %zu", toAllocate);
    for (; 0 < toAllocate; --toAllocate)
    {
        if (!m_swapAssistant->CanAllocNewBlock(m_blockProperties) ||
            !Memory().AllocateUnreservedBlock(m_memoryContext, m_memoryToken, m_blockProperties.GetBlockMemory()))
        {
            LogBlockStatistics("AllocateToMinimumNumberOfOwnedBlocks", "Failed");
            return false;
        }
        try
        {
            // The cache comes first because AppendRowInNewBlock throws without it, while a lack of
            // pool blocks can still be made up by GetFreeBlock.
            if (cacheMissing)
            {
                m_cacheDS = NewBlock();
                cacheMissing = false;
            }
            else
            {
                m_blockPool.push_back(NewBlock());
            }
        }
        catch (...)
        {
            Memory().ReleaseBlock(m_memoryToken, m_blockProperties.GetBlockMemory());
            throw;
        }
    }
    LogBlockStatistics("AllocateToMinimumNumberOfOwnedBlocks", "Success");
    return true;
}

// Finds a block for new contents, cheapest way first: one from the pool, then a new one if
// assistant and budget allow it, then one whose rows are swapped out. The block returned is
// already in m_blocksInService but not yet known to the assistant; the caller must call AddBlock
// once it is filled in.
RowBlock* SwapManager::GetFreeBlock()
{
    if (!m_blockPool.empty())
    {
        // Room is made before the block leaves the pool, so that a failed allocation cannot lose
        // it halfway.
        m_blocksInService.reserve(m_blocksInService.size() + 1);
        m_blocksInService.push_back(std::move(m_blockPool.back()));
        m_blockPool.pop_back();
        return m_blocksInService.back().get();
    }
    if (m_swapAssistant->CanAllocNewBlock(m_blockProperties) &&
        Memory().AllocateUnreservedBlock(m_memoryContext, m_memoryToken, m_blockProperties.GetBlockMemory()))
    {
        try
        {
            m_blocksInService.push_back(NewBlock());
        }
        catch (...)
        {
            // The budget was charged before the block was created, so a failure to create it must
            // undo the charge.
            Memory().ReleaseBlock(m_memoryToken, m_blockProperties.GetBlockMemory());
            throw;
        }
        return m_blocksInService.back().get();
    }
    if (!m_blocksInService.empty() && Memory().CanSwap())
    {
        return GetBlockBySwapping();
    }
    ThrowMemoryError();
}

// The device is made at the first swap, so a store that fits into memory has none. The pointer can
// still be null afterwards, which GetBlockBySwapping checks.
void SwapManager::InitializeSwapDevice()
{
    if (m_swapDevice.IsNull())
    {
        m_swapDevice = SwapDeviceFactory::CreateSwapDevice(this);
    }
}

// Lets the assistant choose a block, writes its rows to the device and returns it emptied. The
// block stays in m_blocksInService throughout: GetFreeBlock reuses it in place, while
// TransferBlock takes it out.
RowBlock* SwapManager::GetBlockBySwapping()
{
    InitializeSwapDevice();
    if (m_swapDevice.IsNull())
    {
        // Only memory strategy 1 has no device, and it never swaps.
        ThrowMemoryError();
    }
    // From here on the assistant no longer has the block. Each way out must either reuse it or add
    // it again.
    RowBlock* victim = m_swapAssistant->ReleaseBlock();
    if (nullptr == victim)
    {
        TAVRO_STORAGE_LINE(ERROR_LINE, 1, DriverLog(), LOG_NAMESPACE, LOG_CLASS, "GetBlockBySwapping",
                           "m_swapAssistant->ReleaseBlock() returned NULL.");
        ThrowMemoryError();
    }
    try
    {
        // A block still being written holds the encoder. It has to go back to the cache before the
        // block is reused, or the next block would have none to take over.
        if (m_useCompression && victim->IsWritable())
        {
            CacheWriteDS(*victim);
        }
        m_swapDevice->FlushBlock(*victim);
    }
    catch (...)
    {
        // The rows are nowhere else: the block stays resident so that they
        // can still be read.
        try
        {
            m_swapAssistant->AddBlock(victim);
            m_swapAssistant->OnFinishRetrieving(victim);
        }
        catch (...)
        {
            TAVRO_TRACE(1, "Could not return block %p to the swap assistant.", static_cast<void*>(victim));
        }
        throw;
    }
    // The block carries other rows from now on.
    if (victim == m_readBlock)
    {
        m_readBlock = nullptr;
    }
    if (victim == m_mraBlock)
    {
        m_mraBlock = nullptr;
    }
    // The rows may be dropped only now that FlushBlock has returned without throwing.
    victim->Reset();
    return victim;
}

// Takes ownership of a block out of the service list. The assistant is not told, so the caller
// must have removed the block there first, or never have added it.
std::unique_ptr<RowBlock> SwapManager::RemoveBlockFromService(RowBlock& in_block)
{
    auto found =
        std::find_if(m_blocksInService.begin(), m_blocksInService.end(),
                     [&in_block](const std::unique_ptr<RowBlock>& in_owned) { return in_owned.get() == &in_block; });
    TAVRO_ASSERT(m_blocksInService.end() != found);
    // Swapping with the last entry avoids shifting the rest. The list is thereby reordered, so
    // nothing may rely on the order of blocks in service.
    std::swap(*found, m_blocksInService.back());
    std::unique_ptr<RowBlock> block = std::move(m_blocksInService.back());
    m_blocksInService.pop_back();
    return block;
}

// Compression -----------------------------------------------------------------------------------------

void SwapManager::CacheWriteDS(RowBlock& io_block)
{
    TAVRO_TRACE(4, "Entering function");
    if (!m_useCompression)
    {
        TAVROTHROW_INVALID_OPR(L"SwapManager::CacheWriteDS");
    }
    // Without a cache block the encoder would have nowhere to go, so this is refused before the
    // block is touched.
    if (!m_cacheDS)
    {
        ThrowMemoryError();
    }
    if (!io_block.IsWritable())
    {
        TAVROTHROW_INVALID_OPR(L"SwapManager::CacheWriteDS");
    }
    // The image has to be made while the block still has the encoder; the transfer then takes the
    // encoder away into the cache.
    io_block.Serialize();
    m_cacheDS->TransferSlick(io_block);
}

// Closes the block that rows are being appended to and tells the assistant about it. Does nothing
// when there is none, so it can be called repeatedly, as PositionOnRow does.
void SwapManager::FinishAppendingBlock()
{
    if (nullptr == m_mraBlock)
    {
        return;
    }
    RowBlock* block = m_mraBlock;
    // Cleared first: a failure below must not leave a finished block as the
    // one to append to.
    m_mraBlock = nullptr;
    if (m_useCompression && block->IsWritable())
    {
        // The encoder goes back to the cache block, so that the next block
        // takes it over and no second encoder is ever made.
        CacheWriteDS(*block);
    }
    m_swapAssistant->OnFinishAppending(block);
}

// Appending -------------------------------------------------------------------------------------------

RowBlock* SwapManager::AppendRow()
{
    if (m_isFinishedWriting)
    {
        TAVROTHROW_INVALID_OPR(L"SwapManager::AppendRow");
    }
    // Appending ends the current read, so that the assistant may swap that block out if the new
    // row needs room.
    if (nullptr != m_readBlock)
    {
        m_swapAssistant->OnFinishRetrieving(m_readBlock);
        m_readBlock = nullptr;
    }
    // The usual case: the current block still has room. A false result from the block leads on to
    // a new one below.
    if (nullptr != m_mraBlock && m_mraBlock->AppendRow())
    {
        ++m_rowCount;
        return m_mraBlock;
    }
    if (0 == GetOwnedBlockCount())
    {
        // A shortfall shows when no free block can be had.
        AllocateToMinimumNumberOfOwnedBlocks();
    }
    FinishAppendingBlock();
    return AppendRowInNewBlock(m_rowCount);
}

RowBlock* SwapManager::AppendRowInNewBlock(uint64_t in_startRow)
{
    // Adds a block whose first row has the store-wide number in_startRow and appends that row to
    // it. Both counters go up only after the row is in the block.
    if (IsWaitingForCache())
    {
        // The budget did not grant the encoder's cache block.
        ThrowMemoryError();
    }
    RowBlock* block = GetFreeBlock();
    if (m_useCompression)
    {
        // Takes the encoder out of the cache. It returns there through CacheWriteDS when the block
        // is finished, swapped out or first read.
        block->TransferSlick(*m_cacheDS);
    }
    block->PrepareWrite();
    block->Update(in_startRow, 0);
    const bool appended = block->AppendRow();
    TAVRO_ASSERT(appended);
    ++m_rowCount;
    ++m_blockCount;
    m_mraBlock = block;
    // Only now does the assistant learn of the block, after its start row is set and it holds a
    // row.
    m_swapAssistant->AddBlock(block);
    return block;
}

// Ends the current block, not the writing: m_isFinishedWriting stays false and the next AppendRow
// opens a new block.
void SwapManager::MarkFinishAppending()
{
    FinishAppendingBlock();
}

// Closes just the block. It stays m_mraBlock and keeps its encoder until FinishAppendingBlock
// deals with both.
void SwapManager::CloseBlockForWrite(RowBlock* in_block)
{
    TAVRO_ASSERT(nullptr != in_block);
    in_block->CloseForAppend();
}

// Ends writing for good: AppendRow throws from now on until Reset. A cache block that is kept can
// be taken over by a store constructed from this one.
void SwapManager::MarkFinishedWriting(bool in_releaseCache)
{
    m_isFinishedWriting = true;
    // Must come before the cache is released below, since CacheWriteDS throws when there is no
    // cache block to take the encoder.
    if (m_useCompression && nullptr != m_mraBlock && m_mraBlock->IsWritable())
    {
        CacheWriteDS(*m_mraBlock);
    }
    if (m_useCompression && in_releaseCache && m_cacheDS)
    {
        // The charge stays with the store as an ordinary pool block.
        m_blockPool.push_back(NewBlock());
        m_cacheDS.reset();
    }
    FinishAppendingBlock();
}

// Reading ---------------------------------------------------------------------------------------------

void SwapManager::PrepareForRead(RowBlock& io_block)
{
    if (io_block.IsReadable())
    {
        return;
    }
    // The encoder is handed back before the block turns to reading, so that a later block can
    // still be written.
    if (m_useCompression && io_block.IsWritable())
    {
        CacheWriteDS(io_block);
    }
    io_block.PrepareRead();
}

// Makes io_block the block that holds the row and records it as the one being read. Returns true
// if the block had to be changed and false if the row was in the one passed in. Row numbers start
// at 0, so a store of 10 rows accepts 0 to 9 and an empty one accepts none.
bool SwapManager::PositionOnRow(RowBlock*& io_block, uint64_t in_rowNumber, bool in_releaseOldBlock)
{
    if (in_rowNumber >= m_rowCount)
    {
        TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, SWP_EK_INVALID_ROW_NUM));
    }
    // Reading ends the appending phase.
    FinishAppendingBlock();
    if (nullptr != io_block && io_block->HasRow(in_rowNumber))
    {
        PrepareForRead(*io_block);
        m_readBlock = io_block;
        return false;
    }
    // Without in_releaseOldBlock the old block stays in use as far as the assistant knows, and the
    // caller must end that with MarkFinishRetrieving.
    if (nullptr != io_block && in_releaseOldBlock)
    {
        m_swapAssistant->OnFinishRetrieving(io_block);
    }
    io_block = GetBlockForRead(in_rowNumber);
    TAVRO_ASSERT(io_block->HasRow(in_rowNumber));
    m_readBlock = io_block;
    return true;
}

RowBlock* SwapManager::GetBlockForRead(uint64_t in_rowNumber)
{
    RowBlock* resident = m_swapAssistant->GetResidentBlock(in_rowNumber);
    if (nullptr != resident)
    {
        PrepareForRead(*resident);
        return resident;
    }
    return ReadBlockBack(in_rowNumber);
}

RowBlock* SwapManager::ReadBlockBack(uint64_t in_rowNumber)
{
    // A row that is not resident must have been swapped out, and that cannot have happened without
    // a device.
    TAVRO_ASSERT(!m_swapDevice.IsNull());
    // This can itself swap out another block to make room for the one being read.
    RowBlock* block = GetFreeBlock();
    try
    {
        uint64_t startRow = 0;
        uint32_t rowCount = 0;
        m_swapDevice->ReadBlock(in_rowNumber, *block, startRow, rowCount);
        // Validates the rows read (plain ones; compressed ones are checked
        // when decoded).
        block->Update(startRow, rowCount);
        // Its rows stay on the device: giving it up again costs nothing.
        block->SetFlushed(true);
        block->PrepareRead();
        m_swapAssistant->AddBlock(block);
    }
    catch (...)
    {
        TAVRO_TRACE(1, "Rethrowing current exception");
        // The assistant has not taken the block yet, so it leaves the service list and goes back
        // to the pool empty. It stays charged and can be used again.
        std::unique_ptr<RowBlock> taken = RemoveBlockFromService(*block);
        taken->Reset();
        m_blockPool.push_back(std::move(taken));
        throw;
    }
    return block;
}

// A block other than the current read block is released on its own and leaves m_readBlock alone.
// Null, or the read block itself, ends the current read; without one, nothing happens.
void SwapManager::MarkFinishRetrieving(RowBlock* in_block)
{
    if (nullptr != in_block && in_block != m_readBlock)
    {
        m_swapAssistant->OnFinishRetrieving(in_block);
        return;
    }
    if (nullptr != m_readBlock)
    {
        m_swapAssistant->OnFinishRetrieving(m_readBlock);
        m_readBlock = nullptr;
    }
}

// Maintenance -----------------------------------------------------------------------------------------

void SwapManager::Reset()
{
    // Drops the rows and returns the store to its state before the first append, but keeps its
    // blocks and their charge. FreePool is what gives memory back.
    if (!m_swapDevice.IsNull())
    {
        m_swapDevice->Reset();
    }
    m_isFinishedWriting = false;
    m_blockCount = 0;
    m_rowCount = 0;
    if (nullptr != m_mraBlock)
    {
        m_swapAssistant->OnFinishAppending(m_mraBlock);
        m_mraBlock = nullptr;
    }
    if (nullptr != m_readBlock)
    {
        m_swapAssistant->OnFinishRetrieving(m_readBlock);
        m_readBlock = nullptr;
    }
    m_swapAssistant->Reset();
    // With the room made in advance, the loop cannot fail between moving a block out of one list
    // and adding it to the other.
    m_blockPool.reserve(m_blockPool.size() + m_blocksInService.size());
    while (!m_blocksInService.empty())
    {
        std::unique_ptr<RowBlock>& block = m_blocksInService.back();
        if (m_useCompression && block->IsWritable())
        {
            // Serialized, not merely handed back: the encoder must start the
            // next block empty.
            CacheWriteDS(*block);
        }
        block->Reset();
        m_blockPool.push_back(std::move(block));
        m_blocksInService.pop_back();
    }
    if (IsWaitingForCache() && !m_blockPool.empty())
    {
        // A released cache is needed again once appending resumes.
        m_cacheDS = std::move(m_blockPool.back());
        m_blockPool.pop_back();
    }
    LogBlockStatistics("Reset", nullptr);
}

// Frees pool blocks above the minimum and returns their charge; blocks in service are not touched.
// With 5 blocks, all in the pool, and a minimum of 3, two are freed, or one if a block must be
// kept for the cache.
void SwapManager::FreePool()
{
    size_t kept = GetOwnedBlockCount();
    if (IsWaitingForCache() && 0 < kept)
    {
        // That block stays for the future cache.
        --kept;
    }
    uint64_t freed = 0;
    while (!m_blockPool.empty() && kept > m_minBlockCount)
    {
        m_blockPool.pop_back();
        --kept;
        ++freed;
    }
    if (0 < freed)
    {
        Memory().ReleaseBlock(m_memoryToken, BlockMemory(freed));
    }
    LogBlockStatistics("FreePool", nullptr);
}

// Moves one block to the other store, from the pool or else by swapping one out, but does not go
// below this store's own minimum. The charge is not moved here: the caller must do that for each
// block that went over.
bool SwapManager::TransferBlock(SwapManager& io_dest)
{
    TAVRO_ASSERT(m_blockProperties.GetColumnCount() == io_dest.m_blockProperties.GetColumnCount());
    TAVRO_ASSERT(m_blockProperties.GetMaxBlockSize() == io_dest.m_blockProperties.GetMaxBlockSize());
    if (m_minBlockCount >= GetOwnedBlockCount())
    {
        LogBlockStatistics("TransferBlock", "At minimum block level");
        return false;
    }
    std::unique_ptr<RowBlock> block;
    if (!m_blockPool.empty())
    {
        block = std::move(m_blockPool.back());
        m_blockPool.pop_back();
    }
    else
    {
        if (m_blocksInService.empty() || !Memory().CanSwap())
        {
            LogBlockStatistics("TransferBlock", "Failed");
            return false;
        }
        // GetBlockBySwapping has already taken the block from the assistant, so it remains to take
        // it from the service list.
        block = RemoveBlockFromService(*GetBlockBySwapping());
    }
    block->SetProperties(io_dest.m_blockProperties);
    if (io_dest.IsWaitingForCache())
    {
        io_dest.m_cacheDS = std::move(block);
    }
    else
    {
        io_dest.m_blockPool.push_back(std::move(block));
    }
    LogBlockStatistics("TransferBlock", "Success");
    return true;
}

// Hands over blocks until the other store has its cache, if it needs one, and in_count owned
// blocks. False means that this store had no more to give; what has moved by then stays moved.
bool SwapManager::TransferBlocksUntilDestinationReachesNumber(SwapManager& io_dest, uint64_t in_count)
{
    uint64_t moved = 0;
    // The charge follows the blocks that moved, whether or not the count is reached.
    auto moveCharge = [&]() {
        if (0 < moved)
        {
            Memory().TransferAllocationBetweenRequesters(m_memoryToken, io_dest.m_memoryToken, io_dest.m_memoryContext,
                                                         BlockMemory(moved));
        }
    };
    try
    {
        // TransferBlock fills a missing cache first, so a store waiting for one gets a block even
        // if its count is already reached.
        while (io_dest.IsWaitingForCache() || io_dest.GetOwnedBlockCount() < in_count)
        {
            if (!TransferBlock(io_dest))
            {
                moveCharge();
                return false;
            }
            ++moved;
        }
    }
    catch (...)
    {
        moveCharge();
        throw;
    }
    moveCharge();
    return true;
}

// Gives away one particular block, along with its charge. The caller must be done with its rows,
// as they are dropped without being written to the device here. Unlike TransferBlock, this does
// not look at the minimum.
void SwapManager::HandOverReadBlock(RowBlock& io_block, SwapManager& io_dest)
{
    TAVRO_ASSERT(m_blockProperties.GetMaxBlockSize() == io_dest.m_blockProperties.GetMaxBlockSize());
    TAVRO_ASSERT(&io_block != m_mraBlock);
    // Done before anything changes, so that a failed allocation leaves the block with this store.
    io_dest.m_blockPool.reserve(io_dest.m_blockPool.size() + 1);
    if (&io_block == m_readBlock)
    {
        m_readBlock = nullptr;
    }
    m_swapAssistant->RemoveBlock(&io_block);
    std::unique_ptr<RowBlock> block = RemoveBlockFromService(io_block);
    block->Reset();
    block->SetProperties(io_dest.m_blockProperties);
    if (io_dest.IsWaitingForCache())
    {
        io_dest.m_cacheDS = std::move(block);
    }
    else
    {
        io_dest.m_blockPool.push_back(std::move(block));
    }
    Memory().TransferAllocationBetweenRequesters(m_memoryToken, io_dest.m_memoryToken, io_dest.m_memoryContext,
                                                 m_blockProperties.GetBlockMemory());
}

// Callbacks of the swap device ------------------------------------------------------------------------

void SwapManager::SerializeRowBlock(RowBlock& in_block, void*& out_buffer, int64_t& out_length)
{
    // A block that is still being written has no finished image yet; CacheWriteDS makes it and
    // frees the encoder.
    if (m_useCompression && in_block.IsWritable())
    {
        CacheWriteDS(in_block);
    }
    // A negative length asks for the image as it is.
    out_length = -1;
    out_buffer = in_block.GetBuffer(out_length);
}

void* SwapManager::GetRowBlockBuffer(RowBlock& in_block, int64_t in_length)
{
    // An empty image is refused, as is one of 2147483648 bytes or more, so 2147483647 is the
    // greatest length accepted.
    if (0 == in_length || in_length >= LARGEST_IMAGE)
    {
        TAVROTHROW_INVALID_ARG();
    }
    int64_t length = in_length;
    void* buffer = in_block.GetBuffer(length);
    TAVRO_ASSERT(length == in_length);
    return buffer;
}

// Logging ---------------------------------------------------------------------------------------------

void SwapManager::LogBlockStatistics(const char* in_functionName, const char* in_result) const
{
    Support::ILogger* log = DriverLog();
    // Called on nearly every block operation, so it returns before formatting when neither trace
    // nor log would take the line.
    if (!tavro_trace_on() && nullptr == log)
    {
        return;
    }
    TAVRO_STORAGE_LINE(TRACE_LINE, 4, log, LOG_NAMESPACE, LOG_CLASS, in_functionName,
                       "Owned blocks %llu, Minimum blocks %zu%s%s",
                       static_cast<unsigned long long>(GetOwnedBlockCount()), m_minBlockCount,
                       nullptr == in_result ? "" : ", Result ", nullptr == in_result ? "" : in_result);
}

} // namespace DSI
} // namespace Tavro
