// The fixtures of the index operators: a driver index over a table of the
// in-memory engine (INTEGER keys kept sorted, the table's row positions as
// bookmarks, the key conditions it takes per key position as data, and
// counters of what it was asked), a seek-condition generator that plays a
// script of outer keys, and a bookmark source over a list of row positions.
#pragma once

#include "MemoryDataEngine.h"
#include "MemoryTableIndex.h"

#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtIndex.h"
#include "SQLEngine/DSIExtSeekCondition.h"
#include "SQLEngine/ETBookmarkSource.h"
#include "SQLEngine/ETSeekConditionGenerator.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETFixedLiteral.h"
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"
#include "SQLEngine/IBookmarkComparator.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace IndexTesting {

using Tavro::Support::AutoPtr;

// An index over INTEGER key columns of a table: the key columns in key
// order, whether a prefix of them may be sought, the condition types each
// key position takes (bits of DSIExtColumnConditionType), and the table
// columns an entry holds.
class FakeIndexMetadata : public Tavro::SQLEngine::IUseableIndexMetadata
{
public:
    FakeIndexMetadata(std::vector<Tavro::DSI::IColumn*> in_keyColumns, bool in_canSeekOnPrefix,
                      std::vector<int32_t> in_conditionsPerKey, std::map<uint16_t, uint16_t> in_columnMap)
        : m_keyColumns(std::move(in_keyColumns)),
          m_canSeekOnPrefix(in_canSeekOnPrefix),
          m_conditionsPerKey(std::move(in_conditionsPerKey)),
          m_columnMap(std::move(in_columnMap))
    {
    }

    const std::vector<Tavro::DSI::IColumn*>& GetIndexColumns() const override { return m_keyColumns; }
    bool CanSeekOnKeyPrefix() const override { return m_canSeekOnPrefix; }
    bool SupportsColumnCondition(Tavro::SQLEngine::DSIExtColumnConditionType in_type, uint16_t in_key) const override
    {
        return in_key < m_conditionsPerKey.size() && 0 != (m_conditionsPerKey[in_key] & in_type);
    }
    const std::map<uint16_t, uint16_t>& GetColumnMap() const override { return m_columnMap; }
    bool IsInBookmarkOrder() const override { return m_isInBookmarkOrder; }

    bool m_isInBookmarkOrder = true;

private:
    std::vector<Tavro::DSI::IColumn*> m_keyColumns;
    bool m_canSeekOnPrefix;
    std::vector<int32_t> m_conditionsPerKey;
    std::map<uint16_t, uint16_t> m_columnMap;
};

// The index of a table of typed INTEGER rows: entries sorted by the key
// columns (then by row), index column i holding table column
// m_entryColumns[i]. A seek takes the entries whose leading keys equal the
// condition's segments; none takes them all. The table bookmark of an entry
// is its row's position, as the in-memory table's bookmarks are.
class FakeIndex : public Tavro::SQLEngine::DSIExtIndex
{
public:
    // The key columns and entry columns are table column numbers.
    FakeIndex(const FerrowTest::MemoryTableData& in_data, Tavro::DSI::IColumns& in_tableColumns,
              std::vector<uint16_t> in_keyColumns, std::vector<uint16_t> in_entryColumns,
              std::vector<int32_t> in_conditionsPerKey = {})
        : m_rows(*in_data.m_typedRows), m_keyColumns(std::move(in_keyColumns)),
          m_entryColumns(std::move(in_entryColumns))
    {
        std::vector<Tavro::DSI::IColumn*> keys;
        for (const uint16_t column : m_keyColumns)
        {
            keys.push_back(in_tableColumns.GetColumn(column));
        }
        std::map<uint16_t, uint16_t> columnMap;
        for (uint16_t entryColumn = 0; entryColumn < m_entryColumns.size(); ++entryColumn)
        {
            columnMap[m_entryColumns[entryColumn]] = entryColumn;
        }
        m_metadata = std::make_unique<FakeIndexMetadata>(std::move(keys), true, std::move(in_conditionsPerKey),
                                                         std::move(columnMap));
        for (uint64_t row = 0; row < m_rows.m_rowCount; ++row)
        {
            m_sorted.push_back(row);
        }
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [this](uint64_t in_left, uint64_t in_right) { return Keys(in_left) < Keys(in_right); });
        for (const uint64_t row : m_sorted)
        {
            m_sortedKeys.push_back(Keys(row));
        }
        m_end = m_sorted.size();
    }

    const Tavro::SQLEngine::IUseableIndexMetadata& GetIndexMetadata() const override { return *m_metadata; }
    const FakeIndexMetadata& GetFakeMetadata() const { return *m_metadata; }
    FakeIndexMetadata& GetFakeMetadata() { return *m_metadata; }

    // Row positions, in row order within one key.
    const Tavro::SQLEngine::IBookmarkComparator* GetBookmarkComparator() const override;
    bool CanReturnBookmarks() const override { return m_canReturnBookmarks; }
    bool IsInBookmarkOrder() const override { return m_isInBookmarkOrder; }

    void Open() override { ++m_openCount; }
    void Close() override
    {
        ++m_closeCount;
        m_tableBookmark = nullptr;
    }

    // Null takes every entry; otherwise the entries whose leading keys
    // equal the segments (a NULL segment matches NULL keys).
    void Seek(const Tavro::SQLEngine::DSIExtSeekCondition* in_condition) override
    {
        ++m_seekCount;
        m_begin = 0;
        m_end = m_sorted.size();
        if (nullptr != in_condition)
        {
            SeekRange(in_condition->GetSegments());
        }
        Rewind();
    }

    void ResetSeek() override
    {
        ++m_resetCount;
        Rewind();
    }

    bool MoveToNextRow() override
    {
        ++m_stepCount;
        if (m_next >= m_end)
        {
            m_tableBookmark = nullptr;
            return false;
        }
        m_current = m_sorted[m_next++];
        m_tableBookmark = reinterpret_cast<const unsigned char*>(&m_current);
        return true;
    }

    bool RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t, int64_t) override
    {
        ++m_retrieveCount;
        if (nullptr == m_tableBookmark)
        {
            throw std::out_of_range("no current entry");
        }
        const std::optional<int32_t> value = Cell(m_current, m_entryColumns.at(in_column));
        io_data->SetNull(!value);
        if (value)
        {
            std::memcpy(io_data->GetBuffer(), &*value, sizeof(int32_t));
        }
        return false;
    }

    // The changes the engine makes through the index, one line each.
    void DeleteRow() override { m_calls.push_back("Delete"); }
    void OnFinishDMLBatch(AutoPtr<Tavro::DSI::IResult>&) override { m_calls.push_back("Finish"); }
    void OnFinishRowUpdate() override { m_calls.push_back("FinishRow"); }
    void OnStartDMLBatch(Tavro::SQLEngine::DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                         const std::vector<uint16_t>& in_columns) override
    {
        m_calls.push_back("Start(" + std::to_string(in_type) + "," + std::to_string(in_rowCount) + "," +
                          std::to_string(in_columns.size()) + ")");
    }
    void OnStartRowUpdate() override { m_calls.push_back("StartRow"); }
    bool WriteData(uint16_t in_column, Tavro::Support::SqlData*, int64_t, bool in_isDefault) override
    {
        m_calls.push_back("W" + std::to_string(in_column) + (in_isDefault ? "=DEFAULT" : ""));
        return false;
    }

    bool m_canReturnBookmarks = true;
    bool m_isInBookmarkOrder = true;
    size_t m_seekCount = 0;
    size_t m_resetCount = 0;
    size_t m_stepCount = 0;
    size_t m_retrieveCount = 0;
    size_t m_openCount = 0;
    size_t m_closeCount = 0;
    std::vector<std::string> m_calls;

private:
    void Rewind()
    {
        m_next = m_begin;
        m_tableBookmark = nullptr;
    }

    // The entries whose leading keys equal the segments, found by halving.
    void SeekRange(const std::vector<Tavro::SQLEngine::DSIExtKeySegment>& in_segments)
    {
        std::vector<std::optional<int32_t>> wanted;
        for (const Tavro::SQLEngine::DSIExtKeySegment& segment : in_segments)
        {
            int32_t value = 0;
            if (!segment.IsNull())
            {
                std::memcpy(&value, segment.m_data, sizeof(value));
            }
            wanted.push_back(segment.IsNull() ? std::nullopt : std::optional<int32_t>(value));
        }
        const auto prefixBefore = [&wanted](const std::vector<std::optional<int32_t>>& in_keys,
                                            const std::vector<std::optional<int32_t>>&) {
            return std::lexicographical_compare(in_keys.begin(), in_keys.begin() + wanted.size(), wanted.begin(),
                                                wanted.end());
        };
        const auto prefixAfter = [&wanted](const std::vector<std::optional<int32_t>>&,
                                           const std::vector<std::optional<int32_t>>& in_keys) {
            return std::lexicographical_compare(wanted.begin(), wanted.end(), in_keys.begin(),
                                                in_keys.begin() + wanted.size());
        };
        m_begin = static_cast<size_t>(
            std::lower_bound(m_sortedKeys.begin(), m_sortedKeys.end(), wanted, prefixBefore) - m_sortedKeys.begin());
        m_end = static_cast<size_t>(
            std::upper_bound(m_sortedKeys.begin(), m_sortedKeys.end(), wanted, prefixAfter) - m_sortedKeys.begin());
    }

    // INTEGER cell of the row's table column; none for NULL.
    std::optional<int32_t> Cell(uint64_t in_row, uint16_t in_column) const
    {
        const FerrowTest::MemoryTypedColumn& column = m_rows.m_columns.at(in_column);
        if (column.m_isNull[in_row])
        {
            return std::nullopt;
        }
        int32_t value = 0;
        std::memcpy(&value, column.m_bytes.data() + in_row * column.m_width, sizeof(value));
        return value;
    }

    std::vector<std::optional<int32_t>> Keys(uint64_t in_row) const
    {
        std::vector<std::optional<int32_t>> keys;
        for (const uint16_t column : m_keyColumns)
        {
            keys.push_back(Cell(in_row, column));
        }
        return keys;
    }

    const FerrowTest::MemoryTypedRows& m_rows;
    std::vector<uint16_t> m_keyColumns;
    std::vector<uint16_t> m_entryColumns;
    std::unique_ptr<FakeIndexMetadata> m_metadata;
    std::vector<uint64_t> m_sorted;
    std::vector<std::vector<std::optional<int32_t>>> m_sortedKeys;
    // The entries of the current seek, [m_begin, m_end) of m_sorted.
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_next = 0;
    uint64_t m_current = 0;
};

// A generator over the first key column that plays one outer key per outer
// row (none standing for NULL): the test moves to the next outer row. It
// answers changed for a new key, unchanged for the key of the previous
// generation, and no match for NULL; m_status, when set, is answered
// instead.
class ScriptedGenerator : public Tavro::SQLEngine::ETSeekConditionGenerator
{
public:
    ScriptedGenerator(const Tavro::SQLEngine::IUseableIndexMetadata& in_index,
                      std::vector<std::optional<int32_t>> in_keys)
        : ETSeekConditionGenerator(in_index, UnusedSources(),
                                   AutoPtr<Tavro::SQLEngine::DSIExtColumnCondition>()),
          m_index(in_index),
          m_keys(std::move(in_keys))
    {
    }

    void Open() override { ++m_openCount; }
    void Close() override { ++m_closeCount; }
    void Reset() override { ++m_resetCount; }

    Tavro::SQLEngine::ETSeekConditionStatus GenerateSeekCondition() override
    {
        ++m_generations;
        if (m_status)
        {
            return *m_status;
        }
        const std::optional<int32_t> key = m_keys.at(m_outerRow);
        if (!key)
        {
            m_condition.reset();
            return Tavro::SQLEngine::ET_SEEK_CONDITION_NO_MATCH;
        }
        if (m_condition && m_lastKey == key)
        {
            return Tavro::SQLEngine::ET_SEEK_CONDITION_UNCHANGED;
        }
        m_lastKey = key;
        m_value = *key;
        m_condition = std::make_unique<Tavro::SQLEngine::DSIExtSeekCondition>(
            m_index, 1, AutoPtr<Tavro::SQLEngine::DSIExtColumnCondition>());
        m_condition->SetSegment(0, Tavro::SQLEngine::DSIExtKeySegment(&m_value, sizeof(m_value)), false);
        return Tavro::SQLEngine::ET_SEEK_CONDITION_CHANGED;
    }

    const Tavro::SQLEngine::DSIExtSeekCondition& GetGeneratedSeekCondition() const override
    {
        if (!m_condition)
        {
            SETHROW_INVALID_OPR("GetGeneratedSeekCondition");
        }
        return *m_condition;
    }

    void NextOuterRow() { ++m_outerRow; }
    // Back to the first outer row, as if nothing had been generated.
    void Restart()
    {
        m_outerRow = 0;
        m_lastKey.reset();
        m_condition.reset();
    }

    std::optional<Tavro::SQLEngine::ETSeekConditionStatus> m_status;
    size_t m_generations = 0;
    size_t m_openCount = 0;
    size_t m_closeCount = 0;
    size_t m_resetCount = 0;

private:
    // The script stands in for the data sources: the base gets one of the
    // first key's type, which it never refreshes, as a seek condition needs
    // a key column. Each generator empties the list it takes them from.
    static Tavro::Support::AutoVector<Tavro::SQLEngine::ETSeekConditionDataSource>& UnusedSources()
    {
        thread_local Tavro::Support::AutoVector<Tavro::SQLEngine::ETSeekConditionDataSource> sources;
        const AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_INTEGER);
        sources.TakeOwnership(new Tavro::SQLEngine::ETConversionlessSeekConditionDataSource(
            Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr>(
                new Tavro::SQLEngine::ETFixedLiteral<int32_t>(Tavro::Support::tavro_wstring("0"))),
            type.Get(), false));
        return sources;
    }

    const Tavro::SQLEngine::IUseableIndexMetadata& m_index;
    std::vector<std::optional<int32_t>> m_keys;
    size_t m_outerRow = 0;
    std::optional<int32_t> m_lastKey;
    int32_t m_value = 0;
    std::unique_ptr<Tavro::SQLEngine::DSIExtSeekCondition> m_condition;
};

// Orders 8-byte row positions, declaring no order of its own.
using RowPositionComparator = FerrowTest::RowPositionComparator;

inline const Tavro::SQLEngine::IBookmarkComparator* FakeIndex::GetBookmarkComparator() const
{
    static const RowPositionComparator comparator;
    return &comparator;
}

// Hands out the listed row positions as bookmarks, in list order; counts
// its opens, closes and resets.
class ListBookmarkSource : public Tavro::SQLEngine::ETBookmarkSource
{
public:
    explicit ListBookmarkSource(std::vector<uint64_t> in_rows)
        : ETBookmarkSource(&Comparator()), m_rows(std::move(in_rows))
    {
    }

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_BMS_INDEX; }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { SETHROW_INVALID_ARG(); }
    Tavro::Support::tavro_wstring GetLogString() const override
    {
        return Tavro::Support::tavro_wstring("ListBookmarkSource");
    }

    void Open() override { ++m_openCount; }
    void Close() override { ++m_closeCount; }
    bool IsInBookmarkComparatorOrder() const override { return false; }
    bool IsSorted() const override { return false; }
    bool MustRespectOrder() const override { return true; }
    bool Reset() override
    {
        ++m_resetCount;
        m_next = 0;
        m_bookmark = nullptr;
        return false;
    }
    bool MoveNext() override
    {
        if (m_next >= m_rows.size())
        {
            m_bookmark = nullptr;
            return false;
        }
        m_bookmark = reinterpret_cast<const unsigned char*>(&m_rows[m_next++]);
        return true;
    }

    size_t m_openCount = 0;
    size_t m_closeCount = 0;
    size_t m_resetCount = 0;

private:
    static const RowPositionComparator& Comparator()
    {
        static const RowPositionComparator comparator;
        return comparator;
    }

    std::vector<uint64_t> m_rows;
    size_t m_next = 0;
};

} // namespace IndexTesting
