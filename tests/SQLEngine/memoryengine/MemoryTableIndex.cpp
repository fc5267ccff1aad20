/*
 * Answers index seeks over typed in-memory rows by binary search in a sorted copy of their keys.
 * GetEntries sorts the row positions and keeps the result in the index data's shared state, where
 * later openings find it. Seek turns a condition into half-open ranges of entry positions, and
 * MoveToNextRow walks those ranges, publishing each row position as the bookmark. RetrieveData
 * then reads the cell from the table's typed rows, since the entries hold nothing but keys and
 * positions. Open merely rewinds, so a new index returns no rows until Seek has been called.
 * Changes are forwarded to the table.
 */
#include "MemoryTableIndex.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtSeekCondition.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace FerrowTest {

namespace {

using Tavro::SQLEngine::DSIExtColumnCondition;
using Tavro::SQLEngine::DSIExtKeySegment;

// The first entry of [in_first, in_last) that satisfies the test, which
// holds for every entry after one that satisfies it; in_last when none does.
template <typename Test>
size_t FirstEntry(size_t in_first, size_t in_last, const Test& in_test)
{
    // The answer stays within [in_first, in_first + count]. For [0, 5) with the test first true at
    // 3: entry 2 fails, leaving first 3 and count 2; entry 4 holds, count 1; entry 3 holds, count
    // 0; the result is 3. An empty range returns its start without running the test.
    size_t count = in_last - in_first;
    while (count > 0)
    {
        const size_t step = count / 2;
        if (in_test(in_first + step))
        {
            count = step;
        }
        else
        {
            in_first += step + 1;
            count -= step + 1;
        }
    }
    return in_first;
}

// Widens the 4-byte key to 64 bits, which leaves room for NULL_KEY below every INTEGER value and
// lets a range bound move by one without overflow at INT32_MIN or INT32_MAX.
int64_t KeyOf(const DSIExtKeySegment& in_segment)
{
    if (in_segment.IsNull())
    {
        return MemoryIndexEntries::NULL_KEY;
    }
    int32_t value = 0;
    std::memcpy(&value, in_segment.m_data, sizeof(value));
    return value;
}

// Keys 7, NULL, 3 in rows 0, 1, 2 give m_rows 1, 2, 0 and m_keys NULL_KEY, 3, 7. The keys are
// first gathered in table order, row by row, so that comparisons need not go back to the columns.
std::shared_ptr<const MemoryIndexEntries> SortEntries(const MemoryTypedRows& in_rows,
                                                      const std::vector<uint16_t>& in_keyColumns)
{
    auto entries = std::make_shared<MemoryIndexEntries>();
    const size_t keyCount = in_keyColumns.size();
    std::vector<int64_t> rowKeys(in_rows.m_rowCount * keyCount);
    for (size_t key = 0; key < keyCount; ++key)
    {
        const MemoryTypedColumn& column = in_rows.m_columns.at(in_keyColumns[key]);
        for (uint64_t row = 0; row < in_rows.m_rowCount; ++row)
        {
            int32_t value = 0;
            std::memcpy(&value, column.m_bytes.data() + row * column.m_width, sizeof(value));
            // The bytes of a NULL cell are read too but not used; the flag alone decides.
            rowKeys[row * keyCount + key] = column.m_isNull[row] ? MemoryIndexEntries::NULL_KEY : value;
        }
    }
    entries->m_keyCount = keyCount;
    entries->m_rows.resize(in_rows.m_rowCount);
    std::iota(entries->m_rows.begin(), entries->m_rows.end(), 0);
    std::sort(entries->m_rows.begin(), entries->m_rows.end(), [&](uint64_t in_left, uint64_t in_right) {
        for (size_t key = 0; key < keyCount; ++key)
        {
            const int64_t left = rowKeys[in_left * keyCount + key];
            const int64_t right = rowKeys[in_right * keyCount + key];
            if (left != right)
            {
                return left < right;
            }
        }
        // std::sort is not stable, so the position settles ties: rows with equal keys come out in
        // table order.
        return in_left < in_right;
    });
    entries->m_keys.reserve(rowKeys.size());
    for (const uint64_t row : entries->m_rows)
    {
        // Copies the row's keys as one block, the layout that MemoryIndexEntries::Key computes its
        // offsets for.
        entries->m_keys.insert(entries->m_keys.end(), rowKeys.begin() + static_cast<ptrdiff_t>(row * keyCount),
                               rowKeys.begin() + static_cast<ptrdiff_t>((row + 1) * keyCount));
    }
    return entries;
}

} // namespace

// Both bookmarks must hold at least 8 bytes, as the lengths passed are ignored. The values are
// compared rather than subtracted because a 64-bit difference does not fit the 32-bit result.
int32_t RowPositionComparator::Compare(const unsigned char* in_left, uint32_t, const unsigned char* in_right,
                                       uint32_t) const
{
    uint64_t left = 0;
    uint64_t right = 0;
    std::memcpy(&left, in_left, sizeof(left));
    std::memcpy(&right, in_right, sizeof(right));
    return (left < right) ? -1 : ((left > right) ? 1 : 0);
}

std::shared_ptr<MemoryIndexState> MemoryIndexData::MakeState()
{
    return std::make_shared<MemoryIndexState>();
}

// The numbers given are table columns, in key order. Each key is declared ascending because
// SortEntries knows no other direction.
MemoryIndexData MemoryIndexData::Useable(const std::wstring& in_name, const std::vector<uint16_t>& in_keys,
                                         const std::vector<uint16_t>& in_included)
{
    MemoryIndexData index;
    index.m_name = in_name;
    for (const uint16_t key : in_keys)
    {
        index.m_columns.emplace_back(key, Tavro::SQLEngine::DSIEXT_SORT_ASCENDING);
    }
    index.m_isUseable = true;
    index.m_includedColumns = in_included;
    return index;
}

// Keeps references to the index data and the table, so both must outlive this object. Entry
// columns are the keys followed by the included columns not already among them: keys {2, 0} with
// included {0, 3} give entry columns {2, 0, 3} and the map 2 to 0, 0 to 1, 3 to 2.
MemoryUseableIndex::MemoryUseableIndex(const MemoryIndexData& in_data, const MemoryTableData& in_table,
                                       Tavro::DSI::IColumns& in_columns)
    : m_data(in_data), m_table(in_table)
{
    if (!in_table.m_typedRows)
    {
        throw std::logic_error("a usable memory index needs typed rows");
    }
    for (const auto& key : in_data.m_columns)
    {
        m_keyColumns.push_back(in_columns.GetColumn(key.first));
        m_entryColumns.push_back(key.first);
    }
    for (const uint16_t column : in_data.m_includedColumns)
    {
        if (m_entryColumns.end() == std::find(m_entryColumns.begin(), m_entryColumns.end(), column))
        {
            m_entryColumns.push_back(column);
        }
    }
    // Such an index can be sought but not read: with no entry columns the map stays empty, and
    // RetrieveData and WriteData raise std::out_of_range from at(). This must come before the map
    // is filled.
    if (!in_data.m_entriesHoldColumns)
    {
        m_entryColumns.clear();
    }
    for (uint16_t entryColumn = 0; entryColumn < m_entryColumns.size(); ++entryColumn)
    {
        m_columnMap[m_entryColumns[entryColumn]] = entryColumn;
    }
}

// The key column is a position within the key, not a table column. The condition types are bits of
// the m_conditions mask.
bool MemoryUseableIndex::SupportsColumnCondition(Tavro::SQLEngine::DSIExtColumnConditionType in_type,
                                                 uint16_t in_keyColumn) const
{
    return (in_keyColumn < m_keyColumns.size()) && (0 != (m_data.m_conditions & in_type));
}

bool MemoryUseableIndex::CanSeekNull(uint16_t in_keyColumn) const
{
    return (in_keyColumn < m_keyColumns.size()) && m_data.m_canSeekNull;
}

std::shared_ptr<const MemoryIndexEntries> MemoryUseableIndex::GetEntries() const
{
    MemoryIndexState& state = *m_data.m_state;
    // The address of the typed rows identifies what was sorted. Rows edited in place keep their
    // address, which is why FinishChanges clears this state itself.
    if (!state.m_entries || (state.m_sortedRows != m_table.m_typedRows.get()))
    {
        std::vector<uint16_t> keys;
        for (const auto& key : m_data.m_columns)
        {
            // SortEntries copies four bytes from a fixed-width cell, so another key type has to be
            // refused before it runs. The throw leaves the state as it was.
            if (SQL_INTEGER != m_table.m_typedRows->m_columns.at(key.first).m_sqlType)
            {
                throw std::logic_error("only INTEGER keys are sought in a memory index");
            }
            keys.push_back(key.first);
        }
        state.m_entries = SortEntries(*m_table.m_typedRows, keys);
        state.m_sortedRows = m_table.m_typedRows.get();
    }
    return state.m_entries;
}

// The counters belong to the index data's state, not to this object, so counts add up over several
// openings and can still be read after the index is gone.
MemoryTableIndex::MemoryTableIndex(MemoryTable& io_table, const MemoryUseableIndex& in_metadata)
    : m_table(io_table),
      m_metadata(in_metadata),
      m_counters(in_metadata.GetData().m_state->m_counters)
{
}

MemoryTableIndex::~MemoryTableIndex() = default;

const Tavro::SQLEngine::IBookmarkComparator* MemoryTableIndex::GetBookmarkComparator() const
{
    // Row positions in host order, compared as unsigned integers.
    static const RowPositionComparator order(Tavro::SQLEngine::IBookmarkComparator::BO_UNSIGNED_INTEGER);
    return &order;
}

// Keeps the ranges of an earlier seek: reopening after Close reads the same entries again.
void MemoryTableIndex::Open()
{
    ++m_counters.m_openCount;
    Rewind();
}

void MemoryTableIndex::Close()
{
    m_tableBookmark = nullptr;
}

// The keys before in_key must already be fixed to one value each, and in_low must not exceed
// in_high. Keys 1, 3, 3, 5 in [0, 4) narrowed to 3 through 3 give {1, 3}; a value that is absent
// gives an empty range.
MemoryTableIndex::EntryRange MemoryTableIndex::Narrow(EntryRange in_range, size_t in_key, int64_t in_low,
                                                      int64_t in_high) const
{
    // Within the range the entries are sorted by this key.
    const size_t low = FirstEntry(in_range.first, in_range.second,
                                  [&](size_t in_entry) { return m_entries->Key(in_entry, in_key) >= in_low; });
    // The search can start at low, because the entries before it have keys below in_low and so
    // cannot exceed in_high.
    const size_t high = FirstEntry(low, in_range.second,
                                   [&](size_t in_entry) { return m_entries->Key(in_entry, in_key) > in_high; });
    return {low, high};
}

void MemoryTableIndex::ApplyLastColumnCondition(const DSIExtColumnCondition& in_condition, size_t in_key,
                                                EntryRange in_range)
{
    // One above NULL_KEY, so neither a NOT NULL condition nor a range with an open minimum takes
    // in the NULL keys.
    constexpr int64_t SMALLEST = MemoryIndexEntries::NULL_KEY + 1;
    switch (in_condition.GetConditionType())
    {
    case Tavro::SQLEngine::DSIEXT_COND_NOT_NULL:
        m_ranges.push_back(Narrow(in_range, in_key, SMALLEST, INT64_MAX));
        return;
    case Tavro::SQLEngine::DSIEXT_COND_RANGE:
    {
        const Tavro::SQLEngine::DSIExtColumnRangeCondition& range = in_condition.GetAsColumnRange();
        int64_t low = SMALLEST;
        int64_t high = INT64_MAX;
        if (Tavro::SQLEngine::DSIEXT_ENDPOINT_OPEN != range.GetMinimumType())
        {
            // Keys are whole numbers, so an exclusive bound becomes an inclusive one by moving it
            // by one: above 5 and below 9 is 6 through 8.
            low = KeyOf(range.GetMinimumSegment()) +
                  ((Tavro::SQLEngine::DSIEXT_ENDPOINT_EXCLUSIVE == range.GetMinimumType()) ? 1 : 0);
        }
        if (Tavro::SQLEngine::DSIEXT_ENDPOINT_OPEN != range.GetMaximumType())
        {
            high = KeyOf(range.GetMaximumSegment()) -
                   ((Tavro::SQLEngine::DSIEXT_ENDPOINT_EXCLUSIVE == range.GetMaximumType()) ? 1 : 0);
        }
        // Above 5 and below 6 gives low 6 and high 5. No range is added then, and the seek finds
        // nothing.
        if (low <= high)
        {
            m_ranges.push_back(Narrow(in_range, in_key, low, high));
        }
        return;
    }
    case Tavro::SQLEngine::DSIEXT_COND_IN_SET:
    {
        std::vector<int64_t> values;
        for (const DSIExtKeySegment& segment : in_condition.GetAsColumnInSet().GetKeySegments())
        {
            values.push_back(KeyOf(segment));
        }
        // Sorting keeps the ranges in key order, and dropping duplicates keeps a row from being
        // returned twice: {5, 2, 5} is sought as 2, then 5. A NULL in the set finds the NULL keys.
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (const int64_t value : values)
        {
            m_ranges.push_back(Narrow(in_range, in_key, value, value));
        }
        return;
    }
    default:
        throw std::logic_error("a memory index takes no such condition");
    }
}

void MemoryTableIndex::Seek(const Tavro::SQLEngine::DSIExtSeekCondition* in_condition)
{
    ++m_counters.m_seekCount;
    // Sorting waits for the first seek, so opening an index costs none. Later seeks on this object
    // reuse the entries it holds.
    if (!m_entries)
    {
        m_entries = m_metadata.GetEntries();
    }
    m_ranges.clear();
    EntryRange range(0, m_entries->m_rows.size());
    // No condition means the whole index, entries with NULL keys included.
    if (nullptr == in_condition)
    {
        m_ranges.push_back(range);
        Rewind();
        return;
    }
    const std::vector<DSIExtKeySegment>& segments = in_condition->GetSegments();
    // Each segment fixes one key, which leaves the next key sorted within the narrowed range. For
    // the keys (1,4), (2,4), (2,6), (3,1), the segments 2 and 6 narrow [0, 4) to [1, 3) and then
    // to [2, 3).
    for (size_t key = 0; key < segments.size(); ++key)
    {
        const int64_t value = KeyOf(segments[key]);
        range = Narrow(range, key, value, value);
    }
    if (in_condition->HasLastColumnCondition())
    {
        ApplyLastColumnCondition(in_condition->GetLastColumnCondition(), segments.size(), range);
    }
    else
    {
        m_ranges.push_back(range);
    }
    Rewind();
}

// Reads the ranges of the last seek again without searching. Only this call counts as a rewind;
// Open and Seek call Rewind directly.
void MemoryTableIndex::ResetSeek()
{
    ++m_counters.m_rewindCount;
    Rewind();
}

// Leaves the index before its first entry. With the bookmark cleared, RetrieveData raises
// std::out_of_range until a step succeeds.
void MemoryTableIndex::Rewind()
{
    m_range = 0;
    m_next = m_ranges.empty() ? 0 : m_ranges.front().first;
    m_tableBookmark = nullptr;
}

bool MemoryTableIndex::MoveToNextRow()
{
    ++m_counters.m_stepCount;
    // A loop, because several ranges in a row may be empty, as for set values the index does not
    // have. With ranges {2, 2} and {4, 5}, m_next goes from 2 straight to 4.
    while ((m_range < m_ranges.size()) && (m_next >= m_ranges[m_range].second))
    {
        ++m_range;
        m_next = (m_range < m_ranges.size()) ? m_ranges[m_range].first : 0;
    }
    if (m_range >= m_ranges.size())
    {
        m_tableBookmark = nullptr;
        return false;
    }
    m_current = m_entries->m_rows[m_next++];
    // The bookmark points at m_current itself, so its bytes change with the next step; a caller
    // that wants to keep it must copy it.
    m_tableBookmark = reinterpret_cast<const unsigned char*>(&m_current);
    return true;
}

bool MemoryTableIndex::RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t in_offset,
                                    int64_t in_maxSize)
{
    ++m_counters.m_retrieveCount;
    if (nullptr == m_tableBookmark)
    {
        throw std::out_of_range("no current entry");
    }
    // The column is an entry column, and at() refuses one the entries do not hold.
    const uint16_t tableColumn = m_metadata.GetEntryColumns().at(in_column);
    return RetrieveTypedCell(m_metadata.GetTable().m_typedRows->m_columns.at(tableColumn), m_current, io_data,
                             in_offset, in_maxSize);
}

// No row position is handed over, so the table has to know the row from its own state.
void MemoryTableIndex::DeleteRow()
{
    m_table.DeleteRow();
}

void MemoryTableIndex::OnFinishDMLBatch(Tavro::Support::AutoPtr<Tavro::DSI::IResult>& io_result)
{
    m_table.OnFinishDMLBatch(io_result);
}

void MemoryTableIndex::OnFinishRowUpdate()
{
    m_table.OnFinishRowUpdate();
}

void MemoryTableIndex::OnStartDMLBatch(Tavro::SQLEngine::DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                                       const std::vector<uint16_t>& in_columns)
{
    m_table.OnStartDMLBatch(in_type, in_rowCount, in_columns);
}

void MemoryTableIndex::OnStartRowUpdate()
{
    m_table.OnStartRowUpdate();
}

// Translates the entry column to the table's: with entry columns {2, 0, 3}, column 1 writes table
// column 0.
bool MemoryTableIndex::WriteData(uint16_t in_column, Tavro::Support::SqlData* in_value, int64_t in_offset,
                                 bool in_isDefault)
{
    return m_table.WriteData(m_metadata.GetEntryColumns().at(in_column), in_value, in_offset, in_isDefault);
}

} // namespace FerrowTest
