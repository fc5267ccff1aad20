#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/IHHDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinUnit.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowHasher.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// One horizontal slice of one input of a hash join: the whole input at
// first, later the rows of one hash bucket spilled by a repartitioning. It
// names its rows' source and what the join plans with: size, hash bits
// left, and a skew histogram (bytes per value of the 4 lowest unused hash
// bits) that tells whether hashing can still split it. The base of the
// partition states.
class Partition : public IJoinUnit
{
public:
    enum State : int32_t
    {
        PLAIN = 0,
        SLAVE = 1,
        MASTER = 2,
        SLAVE_REPARTITION = 3,
        MASTER_REPARTITION = 4
    };

    static constexpr uint32_t HISTOGRAM_BUCKETS = 16;
    static constexpr uint64_t WHOLE_INPUT_SIZE = std::numeric_limits<uint64_t>::max();

    Partition(uint64_t in_serialNum, Support::AutoPtr<IHHDataSource> in_dataSource,
              const std::vector<uint16_t>& in_hashColumns, uint64_t in_rowSize, uint32_t in_blockSize);
    // The copy reads through its own copy of the data source and keeps its
    // own histogram hasher.
    Partition(const Partition& in_other);
    ~Partition() override;

    Partition& operator=(const Partition&) = delete;

    bool RetrieveData(uint16_t, ETDataRequest&) override { return false; }
    void Close() override;
    bool MoveToNextRow() override { return false; }
    void Match() override {}
    // The blocks lent to the state; 0 for a plain partition.
    virtual uint64_t RecycleMemoryBlocks() { return 0; }

    IHHDataSource* GetDataSource() const { return m_dataSource.Get(); }
    uint64_t GetSerialNum() const { return m_serialNum; }
    int32_t GetState() const { return m_state; }
    const std::vector<uint16_t>& GetHashColumns() const { return m_hashColumns; }
    uint8_t GetBitsLeft() const { return m_bitsLeft; }
    void SetBitsLeft(uint8_t in_bitsLeft) { m_bitsLeft = in_bitsLeft; }
    bool GetNeedsHash() const { return m_needsHash; }
    void SetNeedsHash(bool in_needsHash) { m_needsHash = in_needsHash; }
    uint64_t GetSizeInBlock() const { return m_sizeInBlock; }
    uint64_t GetPartitionSize() const { return m_partitionSize; }
    void SetSizeToMax()
    {
        m_sizeInBlock = WHOLE_INPUT_SIZE;
        m_partitionSize = WHOLE_INPUT_SIZE;
    }
    void IncrementMemBlockCount() { ++m_sizeInBlock; }
    void IncreasePartitionSize(uint64_t in_bytes) { m_partitionSize += in_bytes; }
    RowHasher* GetHistogramHasher() const { return m_histogramHasher.Get(); }
    static constexpr uint8_t GetHistModulus() { return 4; }
    const std::vector<uint64_t>& GetHistogram() const { return m_hashHistogram; }
    Partition* GetPaired() const { return m_pairedPartion; }
    // The partner is paired with this one too.
    void SetPaired(Partition* in_partner);
    void Destroy();
    uint64_t GetRowSize() const { return m_rowSize; }
    uint32_t GetBlockSize() const { return m_blockSize; }

    // A fresh histogram over the next 4 unused bits; both sizes 0.
    void InitForWriting();
    // The histogram hasher redrawn over the next 4 unused bits, when there
    // is one; the sizes are kept.
    void ResetHistHasher();
    void UpdateRepartitionHistogram(uint32_t in_hashCode, uint64_t in_bytes);
    // Whether hashing can still split the partition: no histogram bucket
    // holds 75 % or more of its bytes.
    bool CanRepartition() const;

protected:
    void ReplaceHistogramHasher();

    int32_t m_state;
    Partition* m_pairedPartion;
    Support::AutoPtr<IHHDataSource> m_dataSource;
    uint64_t m_numOfAssignedMemBlocks;
    uint64_t m_rowSize;
    uint32_t m_blockSize;
    uint32_t m_maxRowsInBlock;
    const std::vector<uint16_t>& m_hashColumns;
    uint64_t m_serialNum;
    std::vector<uint64_t> m_hashHistogram;
    Support::AutoPtr<RowHasher> m_histogramHasher;
    uint64_t m_partitionSize;
    uint64_t m_sizeInBlock;
    uint8_t m_bitsLeft;
    bool m_needsHash;
};

} // namespace SQLEngine
} // namespace Tavro
