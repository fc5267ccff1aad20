// A metadata source over rows the test writes, for tests of catalog results.
#pragma once

#include "catalog_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIMetadataFilter.h"
#include "DSI/DSIMetadataSource.h"
#include "DSI/DSITypeUtilities.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace FerrowTest {

// One cell: text, a small integer, or NULL when the row has no entry.
struct SourceCell
{
    // Both constructors are implicit, so a test can write a row as tags paired with plain
    // literals.
    SourceCell(const wchar_t* in_text) : m_text(in_text), m_isNumber(false), m_number(0) {}
    // Numbers are narrowed to 16 bits; keep them within -32768 to 32767 or the stored value
    // changes.
    SourceCell(int in_number) : m_isNumber(true), m_number(static_cast<int16_t>(in_number)) {}

    Tavro::Support::tavro_wstring m_text;
    bool m_isNumber;
    int16_t m_number;
};

typedef std::map<Tavro::DSI::DSIOutputMetadataColumnTag, SourceCell> SourceRow;

// Hands out its rows forward, records what it was asked and counts the
// sources alive, so tests see that none is left behind.
class RowsSource : public Tavro::DSI::DSIMetadataSource
{
public:
    RowsSource(const Tavro::DSI::DSIMetadataRestrictions& in_restrictions, std::vector<SourceRow> in_rows)
        : DSIMetadataSource(in_restrictions), m_rows(std::move(in_rows))
    {
        // The count is shared by all sources and outlives a single test, so compare it when no
        // other source should be alive.
        ++s_alive;
    }
    ~RowsSource() override { --s_alive; }

    const Tavro::DSI::DSIMetadataRestrictions& GetRestrictions() const { return m_restrictions; }

    bool GetMetadata(Tavro::DSI::DSIOutputMetadataColumnTag in_tag, Tavro::Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override
    {
        // Counts requests, including those for a column the row does not have.
        ++m_cellsRead;
        // at() throws when the position is past the last row, so a read after Move returned false
        // does not go unnoticed.
        const SourceRow& row = m_rows.at(m_position);
        const auto found = row.find(in_tag);
        if (row.end() == found)
        {
            io_data->SetNull(true);
            return false;
        }
        if (found->second.m_isNumber)
        {
            // Numbers and NULLs are written in one piece, so offset and size matter only for text.
            StoreSmallInt(*io_data, found->second.m_number);
            return false;
        }
        return Tavro::DSI::DSITypeUtilities::OutputWVarCharStringData(found->second.m_text, io_data, in_offset,
                                                                      in_maxSize);
    }

    bool Move(Tavro::DSI::DSIDirection, int64_t) override
    {
        ++m_moves;
        // Direction and offset are ignored. With two rows, three calls give positions 0, 1 and 2
        // and return true, true and false.
        m_position = m_started ? m_position + 1 : 0;
        m_started = true;
        return m_position < m_rows.size();
    }

    // The position is left alone; the next Move sees the cleared flag and starts again at row 0.
    void CloseCursor() override { m_started = false; }

    uint64_t GetRowCount() override { return m_rows.size(); }

    void PassdownFilters(std::vector<Tavro::DSI::DSIMetadataFilter*>& io_filters) override
    {
        if (m_takesFilters)
        {
            for (Tavro::DSI::DSIMetadataFilter* filter : io_filters)
            {
                m_takenFilters.TakeOwnership(filter);
            }
            // The source owns the filters now, so the caller's list is emptied to keep them from
            // being deleted twice. If m_takesFilters is off, the list stays as it was and the
            // caller keeps them.
            io_filters.clear();
        }
    }

    void GetOverriddenColumnMetadata(Tavro::DSI::DSIOverriddenTypeMetadata&,
                                     Tavro::DSI::DSIOverriddenColumnMetadata&) const override
    {
        if (m_failsOnOverrides)
        {
            // A standard exception, so tests can see how a failure of this kind in a source is
            // handled.
            throw std::runtime_error("overrides unavailable");
        }
    }

    static inline int s_alive = 0;
    bool m_takesFilters = false;
    bool m_failsOnOverrides = false;
    int m_moves = 0;
    int m_cellsRead = 0;

private:
    std::vector<SourceRow> m_rows;
    size_t m_position = 0;
    bool m_started = false;
    Tavro::Support::AutoVector<Tavro::DSI::DSIMetadataFilter> m_takenFilters;
};

} // namespace FerrowTest
