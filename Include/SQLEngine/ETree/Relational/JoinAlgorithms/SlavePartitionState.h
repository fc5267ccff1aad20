#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IndexRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/Partition.h"

#include <utility>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace SQLEngine {

class ETRowComparator;

// The side of a pair joined in memory that fits: loaded into memory blocks
// and indexed in a bucket table of (block, row) positions over the hash bits
// after those already used. A master row is probed by its bucket, then by
// key value. Rows with a NULL key are never indexed (they never join) but
// come out as outer rows.
class SlavePartitionState : public Partition, public ISlaveJoinUnit
{
public:
    using Position = std::pair<uint32_t, uint32_t>;

    // Zero blocks raise the invalid-argument error. Without
    // in_forRepartition the partition is loaded and indexed at once.
    SlavePartitionState(const Partition& in_partition, Partition* in_partner, ETRowComparator* in_comparator,
                        uint64_t in_numOfMemBlocks, bool in_forRepartition);
    ~SlavePartitionState() override;

    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t) override { return false; }
    void Close() override;
    bool MoveToNextRow() override;
    void Match() override;
    void Seek(IRowView* in_masterRow) override;
    bool MoveOuter() override;
    void SetOutputOuter() override;
    bool HasOuterRows() override;
    uint64_t RecycleMemoryBlocks() override;

    // The table over the loaded rows: over the bits after the
    // repartitioning hasher's when one is given, else after the 4 bits of
    // the partition's histogram.
    void BuildFineHashMap(RowHasher* in_repartitionHasher);
    bool IsRehashed() const { return m_isRehashed; }
    bool HasTable() const { return !m_fineHasher.IsNull(); }

    // The key values of the view's row, in key order, in the holders of the
    // source's data requests; NULL where the view gives no bytes.
    static void GetRowData(IRowView& in_view, IHHDataSource& in_source, const std::vector<uint16_t>& in_hashColumns,
                           std::vector<Support::SqlData*>& out_values);

protected:
    // A row of the table: its full hash value and where it lies.
    struct Entry
    {
        uint64_t m_hash;
        Position m_position;
    };

    // The row views over the loaded blocks and the matched flags; the rows.
    uint64_t InitializeAfterLoad();
    void LoadData();
    bool CompareRow();
    // The table from the rows indexed, in load order, and the count of each
    // bucket (at the bucket's number + 1).
    void FillBuckets(const std::vector<Entry>& in_loaded, std::vector<uint32_t>& io_counts);
    // The first unmatched row at or after the position, block then row
    // order; (blocks, 0) when none.
    Position NextUnmatchedRow(Position in_position) const;
    // Whether the key of the view's row has a NULL.
    static bool HasNullKey(IRowView& in_keyView, size_t in_keyCount);

    Support::AutoPtr<MemBlock> m_cacheBlock;
    Support::AutoVector<MemBlock> m_blocks;
    // One array for all buckets, in bucket then load order: bucket b's rows
    // are m_entries[m_bucketStarts[b]] up to m_entries[m_bucketStarts[b + 1]]
    // (no list per bucket to chase on every probe).
    std::vector<uint32_t> m_bucketStarts;
    std::vector<Entry> m_entries;
    // The probed bucket's rows not yet offered, and the master row's hash:
    // a row of another hash value cannot have its key.
    uint32_t m_nextCandidate;
    uint32_t m_candidatesEnd;
    uint64_t m_probeHash;
    uint32_t m_block;
    uint32_t m_row;
    Support::AutoPtr<RowHasher> m_fineHasher;
    IRowView* m_masterRow;
    std::vector<std::vector<bool>> m_matched;
    ETRowComparator* m_hashColComparator;
    bool m_isRehashed;
    bool m_isOutputtingOuter;
    Support::AutoPtr<IndexRowView> m_blockRowView;
    Support::AutoPtr<HashRowView> m_slaveKeyView;
    Support::AutoPtr<HashRowView> m_masterKeyView;
    // The key values of the rows compared, kept for their capacity.
    std::vector<Support::SqlData*> m_slaveValues;
    std::vector<Support::SqlData*> m_masterValues;
};

// Stands in for the missing slave of a one-sided pair: every master row is
// unmatched.
class DummySlaveUnit : public ISlaveJoinUnit
{
public:
    // The invalid-operation error: there is no row.
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    void Close() override {}
    bool MoveToNextRow() override { return false; }
    void Match() override {}
    void Seek(IRowView*) override {}
    bool MoveOuter() override { return false; }
    void SetOutputOuter() override {}
    bool HasOuterRows() override { return false; }
};

} // namespace SQLEngine
} // namespace Tavro
