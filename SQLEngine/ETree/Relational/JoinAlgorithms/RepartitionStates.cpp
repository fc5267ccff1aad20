/*
 * Splits a pair of partitions too big for memory into smaller pairs, while joining at once what
 * fits. The slave state splits its whole input in its constructor: some buckets stay in memory and
 * are hashed, others are spilled to sub-partitions. The master state then reads its rows one by
 * one, sending each by the slave's hasher either back to the caller or to a sub-partition with the
 * same bucket number. RepartitionWriter holds the steps both share. The slave must therefore be
 * built and paired before the master moves.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RepartitionStates.h"

#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHFileDataSource.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/Tavro.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

namespace {

const int32_t HASH_BITS = 64;
const int32_t HISTOGRAM_BITS = 4;

ETMoveRequest NextRow()
{
    return ETMoveRequest(DSI::DSI_DIR_NEXT, 1);
}

bool CanTakeRow(MemBlock* in_block)
{
    return in_block && in_block->CanAppendRow(true);
}

} // namespace

// Writes the needed columns in order, then the row's 64-bit hash as a last column. The hash must
// be settled before the call, as BucketOf does. The final entry of the data map is left out of the
// loop because it stands for that extra column.
void RepartitionWriter::WriteRowToBlock(IHHDataSource& in_row, MemBlock& io_block, uint32_t& io_maxRowsInBlock)
{
    const std::vector<int16_t>& dataNeeded = in_row.GetNeededDataMap();
    for (size_t column = 0; column + 1 < dataNeeded.size(); ++column)
    {
        if (dataNeeded[column] < 0)
        {
            continue;
        }
        uint32_t length = 0;
        const void* bytes = in_row.GetColumn(length, static_cast<uint16_t>(column));
        io_block.WriteData(static_cast<const unsigned char*>(bytes),
                           bytes ? static_cast<int32_t>(length) : MemBlock::NULL_LENGTH);
    }
    const uint64_t hash = in_row.ReadInfoColumn();
    io_block.WriteData(reinterpret_cast<const unsigned char*>(&hash), sizeof hash);
    io_maxRowsInBlock = std::max(io_maxRowsInBlock, io_block.GetNumRows());
}

// Makes the sub-partition at the first request, so a bucket that is never written has none. Its
// unused hash bits are those after the splitting bits: with an offset of 4 and 4 bits used, 64 - 4
// - 4 leaves 56, and its own histogram then starts at bit 8.
Partition& RepartitionWriter::GetSubPartition(Support::AutoVector<Partition>& io_subPartitions, uint32_t in_bucket,
                                              const Partition& in_owner, const RowHasher& in_hasher)
{
    if (nullptr == io_subPartitions[in_bucket])
    {
        IHHDataSource* layout = in_owner.GetDataSource();
        const uint64_t serial = layout->GetPartitionFile()->GetNextPartitionSerialNum();
        Support::AutoPtr<Partition> partition(
            new Partition(serial, Support::AutoPtr<IHHDataSource>(new HHFileDataSource(layout, serial)),
                          in_owner.GetHashColumns(), in_owner.GetRowSize(), in_owner.GetBlockSize()));
        partition->SetBitsLeft(static_cast<uint8_t>(HASH_BITS - in_hasher.GetOffset() - in_hasher.GetBitsToUse()));
        // Comes after SetBitsLeft, from which the histogram hasher's offset is taken.
        partition->InitForWriting();
        // The rows carry their hash with them, so it need not be computed again when they are read
        // back.
        partition->SetNeedsHash(false);
        io_subPartitions.Reset(in_bucket, partition.Detach());
    }
    return *io_subPartitions[in_bucket];
}

// Accounts for the block before writing it: its full size goes to the partition, and each row's
// own bytes go to the histogram bucket of its hash. CanRepartition later judges by these counts.
void RepartitionWriter::WriteBlock(Partition& io_subPartition, MemBlock& in_block)
{
    io_subPartition.IncrementMemBlockCount();
    io_subPartition.IncreasePartitionSize(in_block.GetSize());
    IHHDataSource* source = io_subPartition.GetDataSource();
    IndexRowView rows(&in_block, source->GetColumns(), source->GetNeededDataMap(), source->GetNumNeededCols());
    HashRowView keys(&rows, io_subPartition.GetHashColumns());
    for (uint32_t row = 0; row < in_block.GetNumRows(); ++row)
    {
        rows.SetRowNum(0, row);
        // One view serves all rows, so the hash it holds from the row before has to be marked as
        // out of date.
        rows.SetIsInfoStale(true);
        const uint32_t bucket = io_subPartition.GetHistogramHasher()->Hash(keys, nullptr);
        io_subPartition.UpdateRepartitionHistogram(bucket, in_block.GetRowSize(row));
    }
    source->WriteBlock(&in_block);
}

// Moves the sub-partitions out to the caller, who then owns them, each with its source set back to
// the start. The bucket number is the key, so the caller can match slave and master partitions by
// it.
std::map<uint32_t, Partition*> RepartitionWriter::Take(Support::AutoVector<Partition>& io_partitions)
{
    std::map<uint32_t, Partition*> taken;
    for (uint32_t bucket = 0; bucket < io_partitions.size(); ++bucket)
    {
        if (nullptr != io_partitions[bucket])
        {
            io_partitions[bucket]->GetDataSource()->Reset();
            taken[bucket] = io_partitions.Detach(bucket);
        }
    }
    return taken;
}

// A row with a NULL in any key goes to bucket 0 with hash 0. It can equal no other row, but it
// still needs a place and a settled hash, since it may be written out or returned as an outer row.
// The hash is marked as current so that it is not computed from the keys.
uint32_t RepartitionWriter::BucketOf(RowHasher& io_hasher, HashRowView& io_keys)
{
    for (uint16_t key = 0; key < io_keys.GetHashColumns().size(); ++key)
    {
        uint32_t length = 0;
        if (!io_keys.GetColumn(length, key))
        {
            io_keys.SetHashValue(0);
            io_keys.SetIsInfoStale(false);
            return 0;
        }
    }
    return io_hasher.Hash(io_keys, nullptr);
}

// The caller takes over the block. A row count of 0 means that no block has been filled yet to
// learn from.
MemBlock* RepartitionWriter::NewBlock(const Partition& in_owner, uint32_t in_maxRowsInBlock)
{
    Support::AutoPtr<MemBlock> block(new MemBlock(in_owner.GetDataSource()->GetNumNeededCols(), in_owner.GetRowSize()));
    block->IncreaseMemLimit(in_owner.GetBlockSize());
    block->Reserve(in_maxRowsInBlock);
    return block.Detach();
}

// The splitting hasher skips the bits used so far and the 4 kept for the histogram. A partition
// with 64 bits left splits from bit 4, and one with 56 left from bit 12. All rows are read and
// distributed before the constructor returns.
SlaveRepartitionState::SlaveRepartitionState(const Partition& in_partition, Partition* in_partner,
                                             ETRowComparator* in_comparator, uint64_t in_numOfMemBlocks,
                                             bool in_keepPartitions, uint32_t in_numPartitions,
                                             const std::atomic<bool>& in_isCanceled)
    : SlavePartitionState(in_partition, in_partner, in_comparator, in_numOfMemBlocks, true),
      m_numFreeBlocks(0),
      m_repartitionHasher(new RowHasher(in_numPartitions,
                                        static_cast<uint8_t>(HISTOGRAM_BITS + (HASH_BITS - in_partition.GetBitsLeft())),
                                        in_partition.GetNeedsHash())),
      m_isKeepingPartitions(in_keepPartitions),
      m_isCanceled(in_isCanceled),
      m_isFirstFlush(true)
{
    m_needsHash = false;
    // With 8 bits left, 4 remain after the histogram's share, which is too few for a split that
    // uses 5. The master side uses this same hasher object, so both sides change to the new values
    // together.
    if (std::max(m_bitsLeft - HISTOGRAM_BITS, 0) < m_repartitionHasher->GetBitsToUse())
    {
        // Too few hash bits remain: new values from fresh seeds.
        m_bitsLeft = HASH_BITS;
        ResetHistHasher();
        m_repartitionHasher->SetOffset(HISTOGRAM_BITS);
        m_repartitionHasher->SetNeedHash(true);
        m_repartitionHasher->ClearHashers();
    }
    m_state = SLAVE_REPARTITION;
    // One assigned block is held back and not given to the buckets, so at least two must have been
    // assigned.
    m_numFreeBlocks = m_numOfAssignedMemBlocks - 1;
    m_subPartitions.DeleteResize(in_numPartitions, nullptr);
    m_processedPartitions.DeleteResize(in_numPartitions, nullptr);
    m_inMemBlocks.resize(in_numPartitions);
    m_writeBlocks.resize(in_numPartitions);
    m_sourceKeyView.Attach(new HashRowView(m_dataSource.Get(), m_hashColumns));
    Repartition();
}

SlaveRepartitionState::~SlaveRepartitionState() = default;

Partition& SlaveRepartitionState::GetSubPartition(uint32_t in_bucket)
{
    return RepartitionWriter::GetSubPartition(m_subPartitions, in_bucket, *this, *m_repartitionHasher);
}

void SlaveRepartitionState::Repartition()
{
    if (m_dataSource->IsFileDataSource())
    {
        // Pages of the source are freed as they are read, and the sub-partitions can be written
        // into them.
        m_dataSource->GetPartitionFile()->SetPartitionToRemove(m_serialNum);
    }
    while (m_dataSource->Move(NextRow()))
    {
        RepartitionRow();
    }
    // Spilled buckets may still have partly filled blocks; these must reach the file before the
    // partitions are closed. Recycling puts the blocks on the free list, which the step that picks
    // the loaded blocks relies on.
    for (uint32_t bucket = 0; bucket < m_writeBlocks.size(); ++bucket)
    {
        if (!m_writeBlocks[bucket].empty())
        {
            FlushBlocks(bucket, m_writeBlocks[bucket], true, true);
        }
    }
    // To be used again, the buckets in memory are written as well, but their blocks are not
    // recycled because the join still reads them. Their partitions move to the processed list,
    // apart from those that wait to be joined as pairs.
    if (m_isKeepingPartitions)
    {
        for (uint32_t bucket = 0; bucket < m_inMemBlocks.size(); ++bucket)
        {
            if (!m_inMemBlocks[bucket].empty())
            {
                FlushBlocks(bucket, m_inMemBlocks[bucket], false, true);
                TAVRO_ASSERT(nullptr != m_subPartitions[bucket]);
                m_processedPartitions.Reset(bucket, m_subPartitions.Detach(bucket));
            }
        }
    }
    for (Partition* partition : m_subPartitions)
    {
        if (partition)
        {
            partition->Close();
        }
    }
    for (Partition* partition : m_processedPartitions)
    {
        if (partition)
        {
            partition->Close();
        }
    }
    // The blocks holding rows become the loaded blocks, in allocation order.
    for (size_t index = 0; index < m_allBlocks.size(); ++index)
    {
        MemBlock* block = m_allBlocks[index];
        if (std::find(m_freeBlocks.begin(), m_freeBlocks.end(), block) == m_freeBlocks.end())
        {
            m_blocks.TakeOwnership(m_allBlocks.Detach(index));
        }
    }
    // Deletes the blocks left over, which are the free ones. The free list held plain pointers to
    // them and has to be emptied too.
    m_allBlocks.DeleteClear();
    m_freeBlocks.clear();
    BuildFineHashMap(m_repartitionHasher.Get());
}

void SlaveRepartitionState::WriteRow(MemBlock& io_block)
{
    RepartitionWriter::WriteRowToBlock(*m_dataSource, io_block, m_maxRowsInBlock);
}

// Adds the current row to the last block of its bucket. When that is full or missing, it takes a
// free block, makes a new one within the budget, or first spills another list to gain one. A
// bucket has blocks in memory or blocks being written, not both.
void SlaveRepartitionState::RepartitionRow()
{
    const uint32_t bucket = RepartitionWriter::BucketOf(*m_repartitionHasher, *m_sourceKeyView);
    std::vector<MemBlock*>& inMemory = m_inMemBlocks[bucket];
    MemBlock* current = !inMemory.empty() ? inMemory.back()
                                          : (m_writeBlocks[bucket].empty() ? nullptr : m_writeBlocks[bucket].back());
    if (CanTakeRow(current))
    {
        WriteRow(*current);
        return;
    }
    if ((0 == m_numFreeBlocks) && m_freeBlocks.empty())
    {
        CheckAndThrowIfCanceled(m_isCanceled);
        FlushMaxSizePartition();
        m_isFirstFlush = false;
        if (!m_writeBlocks[bucket].empty() && CanTakeRow(m_writeBlocks[bucket].back()))
        {
            WriteRow(*m_writeBlocks[bucket].back());
            return;
        }
    }
    MemBlock* block = nullptr;
    if (!m_freeBlocks.empty())
    {
        block = m_freeBlocks.back();
        m_freeBlocks.pop_back();
    }
    else
    {
        TAVRO_ASSERT(m_numFreeBlocks > 0);
        block = RepartitionWriter::NewBlock(*this, m_maxRowsInBlock);
        m_allBlocks.TakeOwnership(block);
        --m_numFreeBlocks;
    }
    // Asked after the flush, which may just have moved this very bucket to the file.
    if (IsPartitionInFile(bucket))
    {
        m_writeBlocks[bucket].push_back(block);
    }
    else
    {
        m_inMemBlocks[bucket].push_back(block);
    }
    WriteRow(*block);
}

// The longest list wins, and the lowest bucket on a tie. If all are empty the answer is 0, so
// callers have to allow for an empty list.
uint32_t SlaveRepartitionState::GetMaxSizePartition(const std::vector<std::vector<MemBlock*>>& in_lists)
{
    TAVRO_ASSERT(in_lists.size());
    uint32_t largest = 0;
    for (uint32_t bucket = 1; bucket < in_lists.size(); ++bucket)
    {
        if (in_lists[bucket].size() > in_lists[largest].size())
        {
            largest = bucket;
        }
    }
    return largest;
}

// Chooses which list gives up its blocks. At the first flush no bucket is spilled yet, so the
// largest one in memory goes. Later, lists of buckets already spilled come first, which keeps more
// buckets in memory to be joined at once.
void SlaveRepartitionState::FlushMaxSizePartition()
{
    if (m_isFirstFlush)
    {
        const uint32_t bucket = GetMaxSizePartition(m_inMemBlocks);
        FlushBlocks(bucket, m_inMemBlocks[bucket], true, false);
        return;
    }
    const uint32_t spilled = GetMaxSizePartition(m_writeBlocks);
    std::vector<MemBlock*>& written = m_writeBlocks[spilled];
    // Blocks before the last one in a list are full, so room in the front block means the list has
    // just that block and flushing it would free nothing. If a bucket in memory then has three
    // blocks, that one is spilled instead.
    const bool isOnePartlyFilled = written.empty() || written.front()->CanAppendRow(true);
    const uint32_t inMemory = GetMaxSizePartition(m_inMemBlocks);
    if (isOnePartlyFilled && !m_inMemBlocks[inMemory].empty())
    {
        if (m_inMemBlocks[inMemory].size() > written.size())
        {
            FlushBlocks(inMemory, m_inMemBlocks[inMemory], true, false);
            return;
        }
    }
    FlushBlocks(spilled, written, true, false);
}

// Writes the list's blocks to the bucket's sub-partition. Unless all are to be flushed, a last
// block with room is kept and goes on as the bucket's write block: of three blocks with the last
// half full, two are written and freed and the third stays. Without recycling, the list and its
// blocks remain as they are.
void SlaveRepartitionState::FlushBlocks(uint32_t in_bucket, std::vector<MemBlock*>& io_blocks, bool in_recycle,
                                        bool in_flushAll)
{
    TAVRO_ASSERT(io_blocks.size());
    size_t count = io_blocks.size();
    if (!in_flushAll && io_blocks.back()->CanAppendRow(true))
    {
        --count;
    }
    Partition& subPartition = GetSubPartition(in_bucket);
    for (size_t index = 0; index < count; ++index)
    {
        MemBlock* block = io_blocks[index];
        RepartitionWriter::WriteBlock(subPartition, *block);
        if (in_recycle)
        {
            block->Clear();
            block->Reserve(m_maxRowsInBlock);
            m_freeBlocks.push_back(block);
        }
    }
    if (in_recycle)
    {
        // Read before the list is cleared, as the list may be the very one that the kept block is
        // put back into.
        MemBlock* kept = (count < io_blocks.size()) ? io_blocks.back() : nullptr;
        io_blocks.clear();
        if (kept)
        {
            m_writeBlocks[in_bucket] = {kept};
        }
    }
}

// Counts the blocks of the buckets joined in memory; write blocks are not included.
uint64_t SlaveRepartitionState::GetMemoryUsageInBlock()
{
    uint64_t blocks = 0;
    for (const std::vector<MemBlock*>& bucket : m_inMemBlocks)
    {
        blocks += bucket.size();
    }
    return blocks;
}

// The bucket lists only point at blocks owned elsewhere, so they are emptied together with the
// owners. The base class then gives back the loaded blocks and reports the count.
uint64_t SlaveRepartitionState::RecycleMemoryBlocks()
{
    for (std::vector<MemBlock*>& bucket : m_inMemBlocks)
    {
        bucket.clear();
    }
    for (std::vector<MemBlock*>& bucket : m_writeBlocks)
    {
        bucket.clear();
    }
    m_numFreeBlocks = 0;
    m_allBlocks.DeleteClear();
    m_freeBlocks.clear();
    return SlavePartitionState::RecycleMemoryBlocks();
}

MasterRepartitionState::MasterRepartitionState(const Partition& in_partition, Partition* in_partner,
                                               uint64_t in_numOfMemBlocks, uint32_t in_numPartitions,
                                               const std::atomic<bool>& in_isCanceled, bool in_keepPartitions,
                                               bool in_isPreserved)
    : MasterPartitionState(in_partition, in_partner, in_numOfMemBlocks, true),
      m_isCanceled(in_isCanceled),
      m_isKeepingPartitions(in_keepPartitions),
      m_isPreserved(in_isPreserved),
      m_writeBlocks(in_numPartitions, nullptr),
      m_hasStarted(false),
      m_isFinished(false)
{
    m_state = MASTER_REPARTITION;
    m_numOfAssignedMemBlocks = in_numOfMemBlocks;
    // One block for each bucket's writing and one as the source's read cache: 16 buckets need
    // exactly 17.
    TAVRO_ASSERT(m_numOfAssignedMemBlocks == in_numPartitions + 1);
    m_subPartitions.DeleteResize(in_numPartitions, nullptr);
    m_processedPartitions.DeleteResize(in_numPartitions, nullptr);
    MemBlock* cache = RepartitionWriter::NewBlock(*this, 0);
    m_memBlocks.TakeOwnership(cache);
    m_dataSource->SetCache(cache);
    m_sourceKeyView.Attach(new HashRowView(m_dataSource.Get(), m_hashColumns));
}

MasterRepartitionState::~MasterRepartitionState()
{
    // The cache block belongs to m_memBlocks, so the source must let go of it before the members
    // are destroyed.
    m_dataSource->ReleaseCache();
}

// The partner must be a slave that is being repartitioned as well, since its hasher and its bucket
// states steer this side.
SlaveRepartitionState& MasterRepartitionState::Partner() const
{
    TAVRO_ASSERT(m_pairedPartion && (SLAVE_REPARTITION == m_pairedPartion->GetState()));
    return static_cast<SlaveRepartitionState&>(*m_pairedPartion);
}

// Returns the next row to join now. A row whose bucket the slave has in memory is returned, and
// one whose bucket is spilled is written for a later pair. If the slave has no such bucket, the
// row is returned as unmatched when this side is preserved and dropped otherwise. When partitions
// are kept, a returned row is written too.
bool MasterRepartitionState::MoveToNextRow()
{
    SlaveRepartitionState& slave = Partner();
    RowHasher& hasher = *slave.GetRepartitionHasher();
    // Marked before the first row is read, so that the source's pages are given back from the
    // start.
    if (!m_hasStarted && m_dataSource->IsFileDataSource() && !m_isFinished)
    {
        m_dataSource->GetPartitionFile()->SetPartitionToRemove(m_serialNum);
    }
    // The slave may have started again with fresh hash bits, and both sides have to count the same
    // number left.
    m_bitsLeft = slave.GetBitsLeft();
    while (!m_isFinished)
    {
        if (!m_dataSource->Move(NextRow()))
        {
            FinishPass();
            return false;
        }
        m_hasStarted = true;
        const uint32_t bucket = RepartitionWriter::BucketOf(hasher, *m_sourceKeyView);
        const bool isInMemory = slave.IsPartitionInMem(bucket);
        const bool isInFile = slave.IsPartitionInFile(bucket);
        if (!(isInMemory || isInFile || m_isPreserved))
        {
            continue;
        }
        if (isInFile || m_isKeepingPartitions)
        {
            RepartitionRow(bucket);
        }
        if (isInMemory || !isInFile)
        {
            m_needsHash = false;
            return true;
        }
    }
    return false;
}

// Runs once, when the source is used up. Remaining rows are flushed first, as the partitions are
// closed at the end. From then on MoveToNextRow returns false without touching the source.
void MasterRepartitionState::FinishPass()
{
    for (uint32_t bucket = 0; bucket < m_writeBlocks.size(); ++bucket)
    {
        if (m_writeBlocks[bucket] && (0 != m_writeBlocks[bucket]->GetNumRows()))
        {
            FlushBlock(bucket, *m_writeBlocks[bucket]);
        }
    }
    if (m_isKeepingPartitions)
    {
        SlaveRepartitionState& slave = Partner();
        for (uint32_t bucket = 0; bucket < m_subPartitions.size(); ++bucket)
        {
            // A bucket the slave joined in memory, or one it never had (its
            // preserved rows were returned at once): joined in this pass,
            // kept for the next without being paired again.
            if ((nullptr != m_subPartitions[bucket]) &&
                (slave.IsProcessed(bucket) || !slave.IsPartitionInFile(bucket)))
            {
                m_processedPartitions.Reset(bucket, m_subPartitions.Detach(bucket));
            }
        }
    }
    m_needsHash = false;
    for (Partition* partition : m_subPartitions)
    {
        if (partition)
        {
            partition->Close();
        }
    }
    for (Partition* partition : m_processedPartitions)
    {
        if (partition)
        {
            partition->Close();
        }
    }
    m_isFinished = true;
}

// Each bucket has a single write block, made when its first row comes. A full block is written out
// and emptied before the row is added, so this side never holds more blocks than it was assigned.
void MasterRepartitionState::RepartitionRow(uint32_t in_bucket)
{
    if (nullptr == m_writeBlocks[in_bucket])
    {
        m_writeBlocks[in_bucket] = RepartitionWriter::NewBlock(*this, m_maxRowsInBlock);
        m_memBlocks.TakeOwnership(m_writeBlocks[in_bucket]);
    }
    MemBlock& block = *m_writeBlocks[in_bucket];
    if (!block.CanAppendRow(true))
    {
        CheckAndThrowIfCanceled(m_isCanceled);
        FlushBlock(in_bucket, block);
    }
    RepartitionWriter::WriteRowToBlock(*m_dataSource, block, m_maxRowsInBlock);
}

void MasterRepartitionState::FlushBlock(uint32_t in_bucket, MemBlock& io_block)
{
    Partition& subPartition = RepartitionWriter::GetSubPartition(m_subPartitions, in_bucket, *this,
                                                                 *Partner().GetRepartitionHasher());
    RepartitionWriter::WriteBlock(subPartition, io_block);
    io_block.Clear();
    io_block.Reserve(m_maxRowsInBlock);
}

// Reads the remaining rows and ignores the ones returned. Rows for spilled buckets still have to
// be written, and it is the end of the source that flushes the last blocks.
void MasterRepartitionState::FinishExecution()
{
    while (MoveToNextRow())
    {
    }
}

// The read cache is one of the blocks deleted here, so the source releases it first. The write
// block pointers are cleared because they name the same blocks. A second call returns 0.
uint64_t MasterRepartitionState::RecycleMemoryBlocks()
{
    m_dataSource->ReleaseCache();
    m_memBlocks.DeleteClear();
    std::fill(m_writeBlocks.begin(), m_writeBlocks.end(), nullptr);
    const uint64_t blocks = m_numOfAssignedMemBlocks;
    m_numOfAssignedMemBlocks = 0;
    return blocks;
}

} // namespace SQLEngine
} // namespace Tavro
