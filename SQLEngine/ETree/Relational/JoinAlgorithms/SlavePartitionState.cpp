/*
 * Holds rows of one hash join partition in memory and finds those that match a given master row.
 * Loading fills the memory blocks, then BuildFineHashMap indexes their rows by hash bucket. For a
 * master row, Seek selects a bucket and MoveToNextRow steps through its matches, while Match flags
 * rows that have joined. Afterwards SetOutputOuter and repeated MoveOuter calls visit the rows
 * left unflagged. Both passes keep their current row in m_block and m_row, so they must not be
 * interleaved.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"

#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PowerOfTwo.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/tavro_memcpy.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/SlavePartitionState.cpp";
const int32_t HASH_BITS = 64;
const int32_t HISTOGRAM_BITS = 4;
const int32_t HASH_LENGTH = 8;

// Overwrites the hash kept in the row's info column, as the eight bytes of in_hash in native byte
// order.
void WriteHash(IRowView& io_row, uint64_t in_hash)
{
    io_row.UpdateInfoColumn(reinterpret_cast<const unsigned char*>(&in_hash), HASH_LENGTH);
}

} // namespace

SlavePartitionState::SlavePartitionState(const Partition& in_partition, Partition* in_partner,
                                         ETRowComparator* in_comparator, uint64_t in_numOfMemBlocks,
                                         bool in_forRepartition)
    : Partition(in_partition),
      m_cacheBlock(new MemBlock(in_partition.GetDataSource()->GetNumNeededCols(), in_partition.GetRowSize())),
      m_nextCandidate(0),
      m_candidatesEnd(0),
      m_probeHash(0),
      m_block(0),
      m_row(0),
      m_masterRow(nullptr),
      m_hashColComparator(in_comparator),
      m_isRehashed(false),
      m_isOutputtingOuter(false)
{
    // The cache block counts against the budget, so at least one block is required. With exactly
    // one, LoadData has none left for rows.
    if (0 == in_numOfMemBlocks)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    m_numOfAssignedMemBlocks = in_numOfMemBlocks;
    SetPaired(in_partner);
    if (m_dataSource->IsFileDataSource())
    {
        m_dataSource->Reset();
    }
    m_cacheBlock->IncreaseMemLimit(m_blockSize);
    m_dataSource->SetCache(m_cacheBlock.Get());
    // For repartitioning, the blocks and the hash map are not set up here, and BuildFineHashMap
    // has to run before the partition can be probed.
    if (!in_forRepartition)
    {
        m_state = SLAVE;
        LoadData();
    }
}

SlavePartitionState::~SlavePartitionState()
{
    // The data source was given a plain pointer to m_cacheBlock, which is destroyed after this
    // body, so the source must let go of it first.
    m_dataSource->ReleaseCache();
}

void SlavePartitionState::LoadData()
{
    TAVRO_ASSERT(m_dataSource->IsFileDataSource());
    // One of the blocks lent is the cache block.
    bool hasMorePages = true;
    // Stops at the end of the data or at the budget: with 5 assigned blocks, at most 4 are filled
    // with rows.
    while (hasMorePages && (m_blocks.size() + 1 < m_numOfAssignedMemBlocks))
    {
        Support::AutoPtr<MemBlock> block(new MemBlock(m_dataSource->GetNumNeededCols(), m_rowSize));
        block->IncreaseMemLimit(m_blockSize);
        MemBlock* loaded = block.Get();
        // Ownership moves to m_blocks before the read, so the block is still freed if LoadBlock
        // throws.
        m_blocks.TakeOwnership(block.Detach());
        hasMorePages = m_dataSource->LoadBlock(loaded);
    }
    BuildFineHashMap(nullptr);
}

// Creates the row views over the loaded blocks and one unset match flag per row, and returns the
// row count. The flags are appended, so m_matched must be empty on entry, or its indexes would no
// longer line up with m_blocks.
uint64_t SlavePartitionState::InitializeAfterLoad()
{
    m_blockRowView.Attach(new IndexRowView(m_blocks, m_dataSource->GetColumns(), m_dataSource->GetNeededDataMap(),
                                           m_dataSource->GetNumNeededCols()));
    m_slaveKeyView.Attach(new HashRowView(m_blockRowView.Get(), m_hashColumns));
    m_masterKeyView.Attach(new HashRowView(nullptr, m_pairedPartion->GetHashColumns()));
    uint64_t rows = 0;
    for (MemBlock* block : m_blocks)
    {
        m_matched.emplace_back(block->GetNumRows(), false);
        rows += block->GetNumRows();
    }
    return rows;
}

// A column is NULL when the view returns a null pointer for it; a zero length alone does not make
// it NULL.
bool SlavePartitionState::HasNullKey(IRowView& in_keyView, size_t in_keyCount)
{
    for (size_t key = 0; key < in_keyCount; ++key)
    {
        uint32_t length = 0;
        if (!in_keyView.GetColumn(length, static_cast<uint16_t>(key)))
        {
            return true;
        }
    }
    return false;
}

// Indexes the loaded rows in two passes: the first hashes them and counts the rows per bucket, the
// second, in FillBuckets, places the entries. A given in_repartitionHasher means the rows already
// carry hashes, and the bits it used are skipped.
void SlavePartitionState::BuildFineHashMap(RowHasher* in_repartitionHasher)
{
    const uint64_t rows = InitializeAfterLoad();
    // Without rows m_fineHasher stays null, which Seek takes to mean that nothing can match.
    if (0 == rows)
    {
        m_bitsLeft = in_repartitionHasher ? static_cast<uint8_t>(HASH_BITS - in_repartitionHasher->GetOffset() -
                                                                 in_repartitionHasher->GetBitsToUse())
                                          : static_cast<uint8_t>(m_bitsLeft - HISTOGRAM_BITS);
        return;
    }
    // The cast throws if the row count does not fit in 32 bits.
    const uint64_t bucketCount = SmallestLargerPowerOfTwo(
        Support::tavro_number_cast_throw<uint32_t>(rows, __func__, __FILE__, __LINE__));
    int32_t offset = 0;
    int32_t bitsAvailable = 0;
    bool needHash = m_needsHash;
    if (in_repartitionHasher)
    {
        // A repartition hasher with offset 4 that uses 5 bits puts the fine map at offset 9, with
        // 55 bits available.
        offset = in_repartitionHasher->GetOffset() + in_repartitionHasher->GetBitsToUse();
        bitsAvailable = HASH_BITS - offset;
        needHash = false;
    }
    else
    {
        // Skips the bits consumed so far plus the histogram's four. With m_bitsLeft at 50, 14 bits
        // are gone, so the offset is 18 and 46 bits remain.
        offset = HISTOGRAM_BITS + (HASH_BITS - m_bitsLeft);
        bitsAvailable = m_bitsLeft - HISTOGRAM_BITS;
    }
    m_fineHasher.Attach(new RowHasher(static_cast<uint32_t>(bucketCount),
                                      static_cast<uint8_t>(std::min(offset, HASH_BITS)), needHash));
    // bitsAvailable can be negative, for example -2 when m_bitsLeft is 2. It then counts as zero,
    // and since a hasher uses at least one bit, new hashes are drawn.
    if (std::max(bitsAvailable, 0) < m_fineHasher->GetBitsToUse())
    {
        // The hash bits are used up: draw new hash values for these rows and
        // for the master rows probing them.
        m_isRehashed = true;
        m_bitsLeft = HASH_BITS;
        ResetHistHasher();
        m_fineHasher->SetOffset(HISTOGRAM_BITS);
        m_fineHasher->SetNeedHash(true);
        m_fineHasher->ClearHashers();
    }
    std::vector<Entry> loaded;
    loaded.reserve(static_cast<size_t>(rows));
    // The extra element lets the count for bucket b sit at b + 1, which FillBuckets relies on.
    std::vector<uint32_t> counts(static_cast<size_t>(bucketCount) + 1, 0);
    const size_t keyCount = m_hashColumns.size();
    for (uint32_t block = 0; block < m_blocks.size(); ++block)
    {
        for (uint32_t row = 0; row < m_blocks[block]->GetNumRows(); ++row)
        {
            m_blockRowView->SetRowNum(block, row);
            // A NULL key never joins, and its hash is never needed.
            if (HasNullKey(*m_slaveKeyView, keyCount))
            {
                // The row gets no entry but keeps its unset flag in m_matched, so MoveOuter still
                // returns it.
                continue;
            }
            // Hash marks the info as current, so it has to be marked stale again for each row,
            // before the hash is taken from the view.
            m_blockRowView->SetIsInfoStale(true);
            uint64_t fullHash = 0;
            ++counts[m_fineHasher->Hash(*m_slaveKeyView, &fullHash) + 1];
            loaded.push_back(Entry{fullHash, Position(block, row)});
            if (m_isRehashed)
            {
                // Replaces the stored hash, which no longer agrees with the one the map is built
                // on.
                WriteHash(*m_blockRowView, fullHash);
            }
        }
    }
    FillBuckets(loaded, counts);
    // Leaves for later use only the bits beyond those the fine map consumed.
    m_bitsLeft = static_cast<uint8_t>(HASH_BITS - m_fineHasher->GetOffset() - m_fineHasher->GetBitsToUse());
}

// Groups the entries by bucket in one array, keeping load order within a bucket. Bucket sizes 2,
// 0, 3, 1 arrive as 0, 2, 0, 3, 1 and become starts 0, 2, 2, 5, 6, so bucket 2 covers entries 2 to
// 4.
void SlavePartitionState::FillBuckets(const std::vector<Entry>& in_loaded, std::vector<uint32_t>& io_counts)
{
    // The counts, shifted by one bucket, become each bucket's start.
    for (size_t bucket = 1; bucket < io_counts.size(); ++bucket)
    {
        io_counts[bucket] += io_counts[bucket - 1];
    }
    // The copy must be taken before the loop below, which advances io_counts as the next free slot
    // of each bucket.
    m_bucketStarts = io_counts;
    m_entries.resize(in_loaded.size());
    for (const Entry& entry : in_loaded)
    {
        m_entries[io_counts[m_fineHasher->BucketOf(entry.m_hash)]++] = entry;
    }
}

// Prepares the candidates for one master row without comparing any. The row is kept by pointer and
// read again by CompareRow, so it must stay valid until probing for it is done.
void SlavePartitionState::Seek(IRowView* in_masterRow)
{
    m_masterRow = in_masterRow;
    // Emptying the range first means that each early return below leaves MoveToNextRow with
    // nothing to find.
    m_nextCandidate = 0;
    m_candidatesEnd = 0;
    if (m_fineHasher.IsNull())
    {
        return;
    }
    m_masterKeyView->SetRowView(in_masterRow);
    if (HasNullKey(*m_masterKeyView, m_masterKeyView->GetHashColumns().size()))
    {
        return;
    }
    uint64_t fullHash = 0;
    // Uses the same hasher as the slave rows, because only then do equal keys get equal hashes.
    const uint32_t bucket = m_fineHasher->Hash(*m_masterKeyView, &fullHash);
    m_nextCandidate = m_bucketStarts[bucket];
    m_candidatesEnd = m_bucketStarts[bucket + 1];
    m_probeHash = fullHash;
    if (m_isRehashed)
    {
        WriteHash(*in_masterRow, fullHash);
    }
}

// Returns true with the current row set to the next match. After false, m_block and m_row may
// still point at a candidate that failed the comparison, so Match is valid only after true.
bool SlavePartitionState::MoveToNextRow()
{
    m_isOutputtingOuter = false;
    while (m_nextCandidate < m_candidatesEnd)
    {
        const Entry& candidate = m_entries[m_nextCandidate++];
        // Different hashes can share a bucket. Comparing the full hash first avoids fetching and
        // comparing most of those rows.
        if (candidate.m_hash != m_probeHash)
        {
            continue;
        }
        m_block = candidate.m_position.first;
        m_row = candidate.m_position.second;
        m_blockRowView->SetRowNum(m_block, m_row);
        if (CompareRow())
        {
            return true;
        }
    }
    return false;
}

// Copies the key values into the SqlData objects of the source's own data requests. out_values
// only points at them, and the next call for the same source overwrites them.
void SlavePartitionState::GetRowData(IRowView& in_view, IHHDataSource& in_source,
                                     const std::vector<uint16_t>& in_hashColumns,
                                     std::vector<Support::SqlData*>& out_values)
{
    out_values.clear();
    const std::vector<int16_t>& dataNeeded = in_source.GetNeededDataMap();
    for (size_t key = 0; key < in_hashColumns.size(); ++key)
    {
        TAVRO_ASSERT(dataNeeded[in_hashColumns[key]] >= 0);
        Support::SqlData* value =
            in_source.GetDataRequests()[static_cast<size_t>(dataNeeded[in_hashColumns[key]])]->GetSqlData();
        uint32_t length = 0;
        const void* bytes = in_view.GetColumn(length, static_cast<uint16_t>(key));
        value->SetNull(nullptr == bytes);
        if (bytes)
        {
            value->SetLength(length);
            // An empty value is not NULL: it keeps length 0 and has nothing to copy.
            if (0 != length)
            {
                Support::tavro_memcpy(value->GetBuffer(), value->GetLength(), bytes, length);
            }
        }
        out_values.push_back(value);
    }
}

bool SlavePartitionState::CompareRow()
{
    m_slaveKeyView->SetRowView(m_blockRowView.Get());
    m_masterKeyView->SetRowView(m_masterRow);
    GetRowData(*m_slaveKeyView, *m_dataSource, m_hashColumns, m_slaveValues);
    GetRowData(*m_masterKeyView, *m_pairedPartion->GetDataSource(), m_pairedPartion->GetHashColumns(),
               m_masterValues);
    TAVRO_ASSERT(m_slaveValues.size() == m_masterValues.size());
    for (size_t key = 0; key < m_slaveValues.size(); ++key)
    {
        // Two NULLs do not join, so the comparator is not asked about them.
        if (m_slaveValues[key]->IsNull() && m_masterValues[key]->IsNull())
        {
            return false;
        }
    }
    m_hashColComparator->SetData(&m_slaveValues, &m_masterValues);
    return m_hashColComparator->AreEqual(0, 1);
}

void SlavePartitionState::Match()
{
    m_matched[m_block][m_row] = true;
}

// Finds the first unflagged row at or after in_position. A block number past the end means start
// from the beginning, and the same kind of position is returned when no row is left.
SlavePartitionState::Position SlavePartitionState::NextUnmatchedRow(Position in_position) const
{
    if (in_position.first >= m_blocks.size())
    {
        in_position = Position(0, 0);
    }
    for (uint32_t block = in_position.first; block < m_matched.size(); ++block)
    {
        const std::vector<bool>& matched = m_matched[block];
        // The row offset applies only to the starting block. If block 0 has 3 rows, position (0,
        // 3) finds nothing there and the search goes on at (1, 0).
        for (uint32_t row = (block == in_position.first) ? in_position.second : 0; row < matched.size(); ++row)
        {
            if (!matched[row])
            {
                return Position(block, row);
            }
        }
    }
    return Position(static_cast<uint32_t>(m_blocks.size()), 0);
}

bool SlavePartitionState::HasOuterRows()
{
    return NextUnmatchedRow(Position(0, 0)).first < m_blocks.size();
}

// Sets a position past the last block, which the first MoveOuter wraps to row (0, 0). Without this
// call the pass would begin after the last row probed and miss earlier ones.
void SlavePartitionState::SetOutputOuter()
{
    m_block = static_cast<uint32_t>(m_blocks.size());
    m_row = 0;
}

bool SlavePartitionState::MoveOuter()
{
    const Position next = NextUnmatchedRow(Position(m_block, m_row + 1));
    // The position stays unchanged at the end, so further calls return false as well.
    if (next.first >= m_blocks.size())
    {
        return false;
    }
    m_block = next.first;
    m_row = next.second;
    m_blockRowView->SetRowNum(m_block, m_row);
    m_isOutputtingOuter = true;
    return true;
}

// Reads from the current row, so a successful MoveToNextRow or MoveOuter must come first.
bool SlavePartitionState::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    TAVRO_ASSERT(m_dataSource->GetNeededDataMap()[in_column] >= 0);
    return m_dataSource->RetrieveFromBlock(*m_blocks[m_block], m_row, in_column, io_request);
}

void SlavePartitionState::Close()
{
    m_dataSource->ReleaseCache();
    Partition::Close();
}

// Frees the blocks and returns how many had been assigned, the cache block included, so the caller
// can lend them again. A second call returns 0.
uint64_t SlavePartitionState::RecycleMemoryBlocks()
{
    m_dataSource->ReleaseCache();
    // The key view wraps the block view, which reads from m_blocks, so they are released in that
    // order, before the blocks.
    m_slaveKeyView.Attach(nullptr);
    m_blockRowView.Attach(nullptr);
    m_cacheBlock.Attach(nullptr);
    m_blocks.DeleteClear();
    m_bucketStarts.clear();
    m_entries.clear();
    m_nextCandidate = 0;
    m_candidatesEnd = 0;
    m_matched.clear();
    const uint64_t blocks = m_numOfAssignedMemBlocks;
    m_numOfAssignedMemBlocks = 0;
    return blocks;
}

// Throws on each call, since this unit has no row to read from.
bool DummySlaveUnit::RetrieveData(uint16_t, ETDataRequest&)
{
    SETHROW_INVALID_OPR_IN("RetrieveData", SOURCE);
}

} // namespace SQLEngine
} // namespace Tavro
