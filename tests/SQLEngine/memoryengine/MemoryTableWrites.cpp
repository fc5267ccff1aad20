// The data changes a memory table makes to its writable rows.
#include "MemoryDataEngine.h"
#include "MemoryTableIndex.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace FerrowTest {

// A fixed-width cell is overwritten in place, while a character cell is cut out and replaced,
// moving all the bytes after it. The bytes may be null when the cell becomes NULL.
void MemoryTypedColumn::Set(uint64_t in_row, const void* in_bytes, size_t in_length, bool in_isNull)
{
    if (in_row >= m_isNull.size())
    {
        throw std::out_of_range("no such row");
    }
    // Adds the new flag and takes off the old one, so NULL over NULL changes nothing. The old flag
    // must be read before the next line replaces it.
    m_nullCount += (in_isNull ? 1 : 0) - (m_isNull[in_row] ? 1 : 0);
    m_isNull[in_row] = in_isNull;
    if (!IsCharacter())
    {
        unsigned char* cell = m_bytes.data() + in_row * m_width;
        if (in_isNull)
        {
            std::memset(cell, 0, m_width);
        }
        else
        {
            std::memcpy(cell, in_bytes, std::min<size_t>(in_length, m_width));
        }
        return;
    }
    // A cell starts where the previous one ends. With "ab", "cde", "f" the ends are 2, 5, 6;
    // setting row 1 to "x" gives the bytes "abxf" and the ends 2, 3, 4.
    const uint64_t start = (0 == in_row) ? 0 : m_ends[in_row - 1];
    const uint64_t oldLength = m_ends[in_row] - start;
    const size_t newLength = in_isNull ? 0 : in_length;
    const auto* bytes = static_cast<const unsigned char*>(in_bytes);
    m_bytes.erase(m_bytes.begin() + static_cast<std::ptrdiff_t>(start),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(start + oldLength));
    if (0 != newLength)
    {
        m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes, bytes + newLength);
    }
    for (uint64_t row = in_row; row < m_ends.size(); ++row)
    {
        // Subtracting first cannot wrap, as each of these ends is at least oldLength.
        m_ends[row] = m_ends[row] - oldLength + newLength;
    }
}

void MemoryTypedColumn::Erase(uint64_t in_row)
{
    if (in_row >= m_isNull.size())
    {
        throw std::out_of_range("no such row");
    }
    // An empty cell takes no bytes; the rest is taking the row's flag.
    Set(in_row, nullptr, 0, true);
    // Set has just counted the row as NULL, whatever it held before, so exactly one is taken off.
    --m_nullCount;
    m_isNull.erase(m_isNull.begin() + static_cast<std::ptrdiff_t>(in_row));
    if (IsCharacter())
    {
        // The emptied cell ends where the previous one does, so the later ends are already right.
        m_ends.erase(m_ends.begin() + static_cast<std::ptrdiff_t>(in_row));
        return;
    }
    const auto start = m_bytes.begin() + static_cast<std::ptrdiff_t>(in_row * m_width);
    m_bytes.erase(start, start + m_width);
}

// With writable rows the scan stops at m_scanRows, so rows appended past that point are not
// reached by it.
uint64_t MemoryTable::ScanEnd() const
{
    return m_data.m_writableRows ? std::min(m_scanRows, RowCount()) : RowCount();
}

void MemoryTable::ApplyRowWrite()
{
    MemoryTypedRows* rows = m_data.m_writableRows.get();
    if (!rows || m_pendingRow.empty())
    {
        return;
    }
    uint64_t row = m_position;
    if (m_isAppending)
    {
        // The new row starts as NULL in every column, which keeps the columns equally long and
        // leaves unwritten ones NULL. An update instead keeps the old value of an unwritten cell.
        for (MemoryTypedColumn& column : rows->m_columns)
        {
            column.Append(nullptr, 0, true);
        }
        row = rows->m_rowCount++;
    }
    else if (row >= ScanEnd())
    {
        throw std::out_of_range("no current row");
    }
    for (size_t column = 0; column < m_pendingRow.size(); ++column)
    {
        const PendingCell& cell = m_pendingRow[column];
        if (cell.m_isWritten)
        {
            rows->m_columns.at(column).Set(row, cell.m_bytes.data(), cell.m_bytes.size(), cell.m_isNull);
        }
    }
    // An empty pending row marks the write as done, so a second call changes nothing.
    m_pendingRow.clear();
}

void MemoryTable::FinishChanges()
{
    MemoryTypedRows* rows = m_data.m_writableRows.get();
    if (!rows)
    {
        return;
    }
    // Goes from the last recorded row to the first, which relies on ascending positions. For {1,
    // 3}, erasing 3 first leaves 1 valid; erasing 1 first would move row 3 to 2.
    for (auto deleted = m_deletedRows.rbegin(); deleted != m_deletedRows.rend(); ++deleted)
    {
        for (MemoryTypedColumn& column : rows->m_columns)
        {
            column.Erase(*deleted);
        }
        --rows->m_rowCount;
    }
    m_scanRows -= std::min<uint64_t>(m_scanRows, m_deletedRows.size());
    m_deletedRows.clear();
    // Runs even when nothing was deleted, since written cells may have changed keys while the rows
    // kept their address, which GetEntries would not notice.
    for (const MemoryIndexData& index : m_data.m_indexes)
    {
        index.m_state->m_sortedRows = nullptr;
        index.m_state->m_entries.reset();
    }
}

} // namespace FerrowTest
