#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/MasterPartitionState.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"

#include <atomic>
#include <map>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// Writing rows of a partition state into blocks and sub-partitions, the same
// for both sides of a repartitioned pair.
class RepartitionWriter
{
public:
    // The row's stored columns, then its 8-byte hash value.
    static void WriteRowToBlock(IHHDataSource& in_row, MemBlock& io_block, uint32_t& io_maxRowsInBlock);
    // The bucket's sub-partition, made on first use with the bits the
    // repartition hasher leaves.
    static Partition& GetSubPartition(Support::AutoVector<Partition>& io_subPartitions, uint32_t in_bucket,
                                      const Partition& in_owner, const RowHasher& in_hasher);
    // The block as the next page of the sub-partition, its rows counted in
    // the sub-partition's histogram.
    static void WriteBlock(Partition& io_subPartition, MemBlock& in_block);
    // Every non-null entry, its source rewound, by bucket; the entries
    // become null.
    static std::map<uint32_t, Partition*> Take(Support::AutoVector<Partition>& io_partitions);
    // The bucket of the row; a row with a NULL key (it never joins, and its
    // key cannot be hashed) goes to bucket 0 with hash value 0.
    static uint32_t BucketOf(RowHasher& io_hasher, HashRowView& io_keys);
    static MemBlock* NewBlock(const Partition& in_owner, uint32_t in_maxRowsInBlock);
};

// The slave side of a pair that does not fit: its whole partition is read
// at construction and spread over the buckets of the next hash bits; buckets
// stay in memory while blocks remain, the largest is spilled to its own
// sub-partition when they run out. The rows left in memory are then indexed
// like an in-memory slave's.
class SlaveRepartitionState : public SlavePartitionState
{
public:
    SlaveRepartitionState(const Partition& in_partition, Partition* in_partner, ETRowComparator* in_comparator,
                          uint64_t in_numOfMemBlocks, bool in_keepPartitions, uint32_t in_numPartitions,
                          const std::atomic<bool>& in_isCanceled);
    ~SlaveRepartitionState() override;

    uint64_t RecycleMemoryBlocks() override;
    // The blocks holding rows in memory.
    virtual uint64_t GetMemoryUsageInBlock();

    RowHasher* GetRepartitionHasher() const { return m_repartitionHasher.Get(); }
    bool IsPartitionInMem(uint32_t in_bucket) const { return !m_inMemBlocks[in_bucket].empty(); }
    bool IsPartitionInFile(uint32_t in_bucket) const { return nullptr != m_subPartitions[in_bucket]; }
    bool IsProcessed(uint32_t in_bucket) const { return nullptr != m_processedPartitions[in_bucket]; }
    std::map<uint32_t, Partition*> TakeSubPartitions() { return RepartitionWriter::Take(m_subPartitions); }
    std::map<uint32_t, Partition*> TakeProcessedPartitions()
    {
        return RepartitionWriter::Take(m_processedPartitions);
    }

private:
    void Repartition();
    void RepartitionRow();
    void WriteRow(MemBlock& io_block);
    void FlushMaxSizePartition();
    // The bucket with the most blocks in the lists, the lowest among equals.
    static uint32_t GetMaxSizePartition(const std::vector<std::vector<MemBlock*>>& in_lists);
    void FlushBlocks(uint32_t in_bucket, std::vector<MemBlock*>& io_blocks, bool in_recycle, bool in_flushAll);
    Partition& GetSubPartition(uint32_t in_bucket);

    uint64_t m_numFreeBlocks;
    std::vector<MemBlock*> m_freeBlocks;
    Support::AutoVector<MemBlock> m_allBlocks;
    Support::AutoPtr<RowHasher> m_repartitionHasher;
    bool m_isKeepingPartitions;
    const std::atomic<bool>& m_isCanceled;
    bool m_isFirstFlush;
    Support::AutoVector<Partition> m_subPartitions;
    Support::AutoVector<Partition> m_processedPartitions;
    std::vector<std::vector<MemBlock*>> m_inMemBlocks;
    std::vector<std::vector<MemBlock*>> m_writeBlocks;
    Support::AutoPtr<HashRowView> m_sourceKeyView;
};

// The master side of a repartitioned pair, streamed: a row of a bucket the
// slave holds in memory is joined at once, a row of a spilled bucket goes to
// the master's sub-partition of the same bucket, a row of an empty bucket is
// dropped unless the master's input is preserved.
class MasterRepartitionState : public MasterPartitionState
{
public:
    // in_numOfMemBlocks must be in_numPartitions + 1 (an internal
    // assertion): a write block per bucket and the cache block.
    MasterRepartitionState(const Partition& in_partition, Partition* in_partner, uint64_t in_numOfMemBlocks,
                           uint32_t in_numPartitions, const std::atomic<bool>& in_isCanceled,
                           bool in_keepPartitions, bool in_isPreserved);
    ~MasterRepartitionState() override;

    bool MoveToNextRow() override;
    uint64_t RecycleMemoryBlocks() override;
    // Every remaining row placed, so that every sub-partition is complete.
    void FinishExecution();
    std::map<uint32_t, Partition*> TakeSubPartitions() { return RepartitionWriter::Take(m_subPartitions); }
    std::map<uint32_t, Partition*> TakeProcessedPartitions()
    {
        return RepartitionWriter::Take(m_processedPartitions);
    }

private:
    SlaveRepartitionState& Partner() const;
    void RepartitionRow(uint32_t in_bucket);
    void FlushBlock(uint32_t in_bucket, MemBlock& io_block);
    void FinishPass();

    Support::AutoVector<MemBlock> m_memBlocks;
    const std::atomic<bool>& m_isCanceled;
    bool m_isKeepingPartitions;
    bool m_isPreserved;
    Support::AutoVector<Partition> m_subPartitions;
    Support::AutoVector<Partition> m_processedPartitions;
    std::vector<MemBlock*> m_writeBlocks;
    bool m_hasStarted;
    bool m_isFinished;
    Support::AutoPtr<HashRowView> m_sourceKeyView;
};

} // namespace SQLEngine
} // namespace Tavro
