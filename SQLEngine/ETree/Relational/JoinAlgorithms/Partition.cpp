/*
 * Holds what one side of a hash join knows about a partition: its row source, its size, how many
 * hash bits are still unused and a histogram of row bytes by hash bucket. Whoever writes a
 * partition calls InitForWriting first and then adds each row's bytes to the histogram.
 * CanRepartition later reads the histogram to tell whether splitting the partition again would
 * help.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/Partition.h"

#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHFileDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHRelationalDataSource.h"
#include "Support/Tavro.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

namespace {

const uint8_t HASH_BITS = 64;

// Copies by the concrete type, which the source itself reports; the casts rely on that answer
// being right.
Support::AutoPtr<IHHDataSource> CopyOf(IHHDataSource& in_source)
{
    if (in_source.IsFileDataSource())
    {
        return Support::AutoPtr<IHHDataSource>(new HHFileDataSource(static_cast<HHFileDataSource&>(in_source)));
    }
    return Support::AutoPtr<IHHDataSource>(
        new HHRelationalDataSource(static_cast<HHRelationalDataSource&>(in_source)));
}

} // namespace

Partition::Partition(uint64_t in_serialNum, Support::AutoPtr<IHHDataSource> in_dataSource,
                     const std::vector<uint16_t>& in_hashColumns, uint64_t in_rowSize, uint32_t in_blockSize)
    : m_state(PLAIN),
      m_pairedPartion(nullptr),
      m_dataSource(std::move(in_dataSource)),
      m_numOfAssignedMemBlocks(0),
      m_rowSize(in_rowSize),
      m_blockSize(in_blockSize),
      m_maxRowsInBlock(0),
      m_hashColumns(in_hashColumns),
      m_serialNum(in_serialNum),
      m_partitionSize(0),
      m_sizeInBlock(0),
      m_bitsLeft(HASH_BITS),
      m_needsHash(true)
{
}

// The copy gets its own data source and its own histogram hasher, built from the bits left. The
// partner pointer is copied as it is, so the partner goes on pointing at the original until
// SetPaired is called on the copy.
Partition::Partition(const Partition& in_other)
    : IJoinUnit(in_other),
      m_state(in_other.m_state),
      m_pairedPartion(in_other.m_pairedPartion),
      m_dataSource(CopyOf(*in_other.m_dataSource)),
      m_numOfAssignedMemBlocks(in_other.m_numOfAssignedMemBlocks),
      m_rowSize(in_other.m_rowSize),
      m_blockSize(in_other.m_blockSize),
      m_maxRowsInBlock(in_other.m_maxRowsInBlock),
      m_hashColumns(in_other.m_hashColumns),
      m_serialNum(in_other.m_serialNum),
      m_hashHistogram(in_other.m_hashHistogram),
      m_partitionSize(in_other.m_partitionSize),
      m_sizeInBlock(in_other.m_sizeInBlock),
      m_bitsLeft(in_other.m_bitsLeft),
      m_needsHash(in_other.m_needsHash)
{
    if (!in_other.m_histogramHasher.IsNull())
    {
        m_histogramHasher.Attach(new RowHasher(HISTOGRAM_BUCKETS, static_cast<uint8_t>(HASH_BITS - m_bitsLeft),
                                               false));
    }
}

Partition::~Partition() = default;

void Partition::Close()
{
    m_dataSource->Close();
}

// Links both sides at once. A null partner clears this side alone.
void Partition::SetPaired(Partition* in_partner)
{
    m_pairedPartion = in_partner;
    if (in_partner)
    {
        in_partner->m_pairedPartion = this;
    }
}

void Partition::Destroy()
{
    m_dataSource->Destroy();
}

void Partition::ReplaceHistogramHasher()
{
    m_hashHistogram.resize(HISTOGRAM_BUCKETS, 0);
    // The bits already used become the hasher's offset: with 56 of 64 bits left it skips 8, so
    // rows that earlier splits put together can still be told apart.
    m_histogramHasher.Attach(new RowHasher(HISTOGRAM_BUCKETS, static_cast<uint8_t>(HASH_BITS - m_bitsLeft), false));
}

void Partition::InitForWriting()
{
    ReplaceHistogramHasher();
    m_partitionSize = 0;
    m_sizeInBlock = 0;
}

void Partition::ResetHistHasher()
{
    if (!m_histogramHasher.IsNull())
    {
        ReplaceHistogramHasher();
    }
}

// InitForWriting must have run, as the histogram has no buckets before it.
void Partition::UpdateRepartitionHistogram(uint32_t in_hashCode, uint64_t in_bytes)
{
    TAVRO_ASSERT(in_hashCode < m_hashHistogram.size());
    m_hashHistogram[in_hashCode] += in_bytes;
}

bool Partition::CanRepartition() const
{
    if (m_hashHistogram.empty())
    {
        return true;
    }
    // The share is of the bytes the histogram counted (the rows' own
    // bytes): the partition's size also counts each block's bookkeeping, and
    // against it no bucket could ever reach the limit, so a pair of one
    // repeated key would be repartitioned for ever.
    int64_t largest = -1;
    uint64_t counted = 0;
    for (const uint64_t bytes : m_hashHistogram)
    {
        largest = std::max(largest, static_cast<int64_t>(bytes));
        counted += bytes;
    }
    // A bucket with three quarters of the bytes or more rules out another split. Of 1000 bytes
    // counted the limit is 750: a largest bucket of 749 allows it and one of 750 does not. A
    // histogram of zeros gives 0 < 0 and so refuses as well.
    const auto limit = static_cast<int64_t>(static_cast<float>(counted) * 0.75f);
    return largest < limit;
}

} // namespace SQLEngine
} // namespace Tavro
