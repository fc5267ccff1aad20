// The usable indexes of the in-memory engine's tables: what the engine may
// ask of a seek on one (MemoryUseableIndex) and the opened index it seeks
// (MemoryTableIndex), over typed rows with INTEGER key columns.
#pragma once

#include "MemoryDataEngine.h"

#include "SQLEngine/DSIExtIndex.h"
#include "SQLEngine/IBookmarkComparator.h"
#include "SQLEngine/IIndexMetadata.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace FerrowTest {

// The rows of a table in index order: the row positions sorted by their
// keys (NULL, kept as the smallest value, first), then by position, with
// each entry's keys side by side.
struct MemoryIndexEntries
{
    static constexpr int64_t NULL_KEY = INT64_MIN;

    std::vector<uint64_t> m_rows;
    std::vector<int64_t> m_keys;
    size_t m_keyCount = 0;

    int64_t Key(size_t in_entry, size_t in_key) const { return m_keys[in_entry * m_keyCount + in_key]; }
};

// Orders 8-byte row positions, the bookmarks of the engine's tables; the
// order it declares is the caller's (by default none).
class RowPositionComparator : public Tavro::SQLEngine::IBookmarkComparator
{
public:
    explicit RowPositionComparator(BookmarkOrder in_order = BO_CUSTOM) : m_order(in_order) {}

    int32_t Compare(const unsigned char* in_left, uint32_t, const unsigned char* in_right, uint32_t) const override;
    uint16_t GetBookmarkSize() const override { return sizeof(uint64_t); }
    BookmarkOrder GetBookmarkOrder() const override { return m_order; }

private:
    const BookmarkOrder m_order;
};

struct MemoryIndexState
{
    MemoryIndexCounters m_counters;
    // Made for these rows on the first opening.
    const MemoryTypedRows* m_sortedRows = nullptr;
    std::shared_ptr<const MemoryIndexEntries> m_entries;
};

class MemoryUseableIndex : public Tavro::SQLEngine::IUseableIndexMetadata
{
public:
    // Needs typed rows (else std::logic_error); only INTEGER keys are sought
    // (the first seek of another raises std::logic_error).
    MemoryUseableIndex(const MemoryIndexData& in_data, const MemoryTableData& in_table,
                       Tavro::DSI::IColumns& in_columns);

    const std::vector<Tavro::DSI::IColumn*>& GetIndexColumns() const override { return m_keyColumns; }
    bool CanSeekOnKeyPrefix() const override { return m_data.m_canSeekOnKeyPrefix; }
    bool SupportsColumnCondition(Tavro::SQLEngine::DSIExtColumnConditionType in_type,
                                 uint16_t in_keyColumn) const override;
    // Entry column i holds table column GetEntryColumns()[i].
    const std::map<uint16_t, uint16_t>& GetColumnMap() const override { return m_columnMap; }
    bool IsInBookmarkOrder() const override { return m_data.m_isInBookmarkOrder; }
    bool CanSeekNull(uint16_t in_keyColumn) const override;
    bool CanProduceTableBookmarks() const override { return m_data.m_canProduceTableBookmarks; }
    uint32_t GetUpdateSupport() const override { return m_data.m_updateSupport; }
    uint32_t GetUpsertSupport() const override { return m_data.m_upsertSupport; }
    uint32_t GetDeleteSupport() const override { return m_data.m_deleteSupport; }
    bool MustCacheBookmarksForUpdate() const override { return m_data.m_mustCacheBookmarksForUpdate; }

    const MemoryIndexData& GetData() const { return m_data; }
    const MemoryTableData& GetTable() const { return m_table; }
    const std::vector<uint16_t>& GetEntryColumns() const { return m_entryColumns; }
    // The entries, sorted on the first call for the table's rows.
    std::shared_ptr<const MemoryIndexEntries> GetEntries() const;

private:
    const MemoryIndexData& m_data;
    const MemoryTableData& m_table;
    std::vector<Tavro::DSI::IColumn*> m_keyColumns;
    std::vector<uint16_t> m_entryColumns;
    std::map<uint16_t, uint16_t> m_columnMap;
};

// An opened usable index. A seek takes the entries whose leading keys equal
// the condition's segments (a NULL segment: the NULL keys), narrowed by the
// condition on the next key: not NULL, a range, or one of a set of values.
// It counts what it is asked in the index data's counters, and hands the
// changes made through it to its table, in the table's column numbers.
class MemoryTableIndex : public Tavro::SQLEngine::DSIExtIndex
{
public:
    MemoryTableIndex(MemoryTable& io_table, const MemoryUseableIndex& in_metadata);
    ~MemoryTableIndex() override;

    const Tavro::SQLEngine::IUseableIndexMetadata& GetIndexMetadata() const override { return m_metadata; }
    const Tavro::SQLEngine::IBookmarkComparator* GetBookmarkComparator() const override;
    bool CanReturnBookmarks() const override { return m_metadata.CanProduceTableBookmarks(); }
    bool IsInBookmarkOrder() const override { return m_metadata.IsInBookmarkOrder(); }
    bool CanSortBookmarks() const override { return m_metadata.GetData().m_canSortBookmarks; }

    void Open() override;
    void Close() override;
    void Seek(const Tavro::SQLEngine::DSIExtSeekCondition* in_condition) override;
    void ResetSeek() override;
    bool MoveToNextRow() override;
    bool RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t in_offset,
                      int64_t in_maxSize) override;

    void DeleteRow() override;
    void OnFinishDMLBatch(Tavro::Support::AutoPtr<Tavro::DSI::IResult>& io_result) override;
    void OnFinishRowUpdate() override;
    void OnStartDMLBatch(Tavro::SQLEngine::DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                         const std::vector<uint16_t>& in_columns) override;
    void OnStartRowUpdate() override;
    bool WriteData(uint16_t in_column, Tavro::Support::SqlData* in_value, int64_t in_offset,
                   bool in_isDefault) override;

private:
    using EntryRange = std::pair<size_t, size_t>;

    // The entries of [in_range) whose key in_key lies in [in_low, in_high].
    EntryRange Narrow(EntryRange in_range, size_t in_key, int64_t in_low, int64_t in_high) const;
    void ApplyLastColumnCondition(const Tavro::SQLEngine::DSIExtColumnCondition& in_condition, size_t in_key,
                                  EntryRange in_range);
    void Rewind();

    MemoryTable& m_table;
    const MemoryUseableIndex& m_metadata;
    // Taken at the first seek.
    std::shared_ptr<const MemoryIndexEntries> m_entries;
    MemoryIndexCounters& m_counters;
    // The entry ranges of the current seek in key order, the one being
    // read and the next entry in it.
    std::vector<EntryRange> m_ranges;
    size_t m_range = 0;
    size_t m_next = 0;
    uint64_t m_current = 0;
};

} // namespace FerrowTest
