/*
 * Plays back scripted rows through a cursor that only moves forward, either one cell at a time or
 * as bulk segments. Move steps the cursor and RetrieveData then copies from the row it stands on,
 * so a successful Move has to come before the first read. BulkFetch needs no Move: it starts one
 * row after the cursor and leaves the cursor on the last row it delivered, so both ways of reading
 * share a single position. When piece sizes are scripted, per-column read counters, cleared by
 * each accepted Move, choose how much a read may deliver.
 */
#include "TestResult.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIException.h"
#include "DSI/IBulkProcessor.h"
#include "DSI/IConnection.h"
#include "Support/DiagState.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

using Tavro::Support::AbstractColumnSegment;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

namespace FerrowTest {

// m_rows is a reference bound into m_script, or to the shared rows when given, so m_script has to
// be initialised before it; the class declares them in that order. The read counters and needed
// flags get one entry per scripted column.
TestResult::TestResult(Tavro::DSI::IConnection& in_connection, TestResultScript in_script)
    : m_script(std::move(in_script)),
      m_rows((nullptr == m_script.m_sharedRows) ? m_script.m_rows : *m_script.m_sharedRows),
      m_columns(true),
      m_currentRow(-1),
      m_readsOnRow(m_script.m_columns.size(), 0),
      m_dataNeeded(m_script.m_columns.size(), false),
      m_fetchRowsetSize(1),
      m_closeCount(0),
      m_retrieveCount(0)
{
    for (const TestColumnScript& column : m_script.m_columns)
    {
        AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            in_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(column.m_sqlType);
        // A scripted 0 leaves the length the factory gave the type, though the column metadata
        // below still records the 0.
        if (0 != column.m_length)
        {
            type->SetLengthOrIntervalPrecision(column.m_length);
        }
        if (Tavro::Support::ENC_INVALID != column.m_encoding)
        {
            type->SetEncoding(column.m_encoding);
        }
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        if (column.m_name.empty())
        {
            // The count is taken before this column is added, so the first column is named c1 and
            // the third c3.
            metadata->m_name = tavro_wstring("c") + tavro_wstring(std::to_string(m_columns.GetColumnCount() + 1));
        }
        else
        {
            metadata->m_name = tavro_wstring(column.m_name);
            metadata->m_label = metadata->m_name;
            metadata->m_unnamed = false;
        }
        metadata->m_nullable = column.m_nullable;
        metadata->m_charOrBinaryLength = column.m_length;
        m_columns.AddColumn(AutoPtr<Tavro::DSI::IColumn>(
            new Tavro::DSI::DSIResultSetColumn(std::move(type), std::move(metadata))));
    }
}

TestResult::~TestResult() = default;

// The flag is only stored for GetDataNeeded; neither RetrieveData nor BulkFetch looks at it. An
// index past the scripted columns throws std::out_of_range.
void TestResult::SetDataNeeded(uint16_t in_column, bool in_dataNeeded)
{
    m_dataNeeded.at(in_column) = in_dataNeeded;
}

bool TestResult::GetDataNeeded(uint16_t in_column)
{
    return m_dataNeeded.at(in_column);
}

bool TestResult::Move(Tavro::DSI::DSIDirection in_direction, int64_t)
{
    if (Tavro::DSI::DSI_DIR_NEXT != in_direction)
    {
        throw Tavro::DSI::DSIException(Tavro::Support::DIAG_GENERAL_ERROR, tavro_wstring("ResultSetTraverseDirNotSupported"),
                                       std::vector<tavro_wstring>{tavro_wstring(std::to_string(in_direction))});
    }
    const int64_t rowCount = static_cast<int64_t>(m_rows.size());
    // The cap keeps the cursor at the row count however often it is moved on. With 2 rows it goes
    // from -1 to 0, 1, 2 and stays at 2, and the calls return true, true, false, false.
    m_currentRow = std::min(m_currentRow + 1, rowCount);
    // Reads are counted only against scripted piece sizes.
    if (!m_script.m_pieceSizes.empty())
    {
        std::fill(m_readsOnRow.begin(), m_readsOnRow.end(), 0);
    }
    return m_currentRow < rowCount;
}

namespace {

// The refusals of a cell read, out of the way of every read that succeeds.
[[noreturn]] __attribute__((noinline, cold)) void RaiseNoCurrentRow()
{
    throw Tavro::DSI::DSIException(Tavro::Support::DIAG_GENERAL_ERROR, tavro_wstring("CannotAccessDataWithCursor"));
}

// Reached only with an index beyond the row, so at() itself throws; the second throw keeps the
// noreturn promise visible to the compiler.
[[noreturn]] __attribute__((noinline, cold)) void RaiseNoSuchColumn(const std::vector<TestCell>& in_row,
                                                                     uint16_t in_column)
{
    in_row.at(in_column);
    throw std::out_of_range("no such column");
}

} // namespace

// Inline in the read: what it checks is known on every call but raised only
// when a caller reads off the rows.
inline __attribute__((always_inline)) const TestCell& TestResult::CurrentCell(uint16_t in_column) const
{
    // The cast turns -1 into the largest uint64_t, so one comparison catches both a cursor before
    // the first row and one past the last.
    if (static_cast<uint64_t>(m_currentRow) >= m_rows.size())
    {
        RaiseNoCurrentRow();
    }
    const std::vector<TestCell>& row = m_rows[static_cast<size_t>(m_currentRow)];
    if (in_column >= row.size())
    {
        RaiseNoSuchColumn(row, in_column);
    }
    return row[in_column];
}

// Needs a non-empty list, since sizes.size() - 1 would wrap on an empty one; RetrieveData checks
// that first. With sizes 3, 0, 5 the reads of one column on a row are limited to 3, 0, 5, 5 and so
// on.
int64_t TestResult::NextPieceLimit(uint16_t in_column)
{
    const std::vector<int64_t>& sizes = m_script.m_pieceSizes;
    const size_t read = m_readsOnRow.at(in_column)++;
    return sizes[std::min(read, sizes.size() - 1)];
}

namespace {

// A fixed-size value of the common widths copies in one move.
void CopyFixed(void* out_buffer, const std::string& in_bytes)
{
    switch (in_bytes.size())
    {
    case sizeof(int32_t):
        std::memcpy(out_buffer, in_bytes.data(), sizeof(int32_t));
        break;
    case sizeof(int64_t):
        std::memcpy(out_buffer, in_bytes.data(), sizeof(int64_t));
        break;
    // Other widths, such as 2 or 16 bytes, take the general copy. The count is always the scripted
    // cell's, so the target buffer must hold at least that many bytes.
    default:
        std::memcpy(out_buffer, in_bytes.data(), in_bytes.size());
        break;
    }
}

} // namespace

bool TestResult::RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t in_offset,
                              int64_t in_maxSize)
{
    // Counted before the cell is looked up, so a read that throws is counted too.
    ++m_retrieveCount;
    const TestCell& cell = CurrentCell(in_column);
    // Only scripted piece sizes count reads and limit them.
    const int64_t limit = m_script.m_pieceSizes.empty() ? -1 : NextPieceLimit(in_column);
    if (cell.m_isNull)
    {
        io_data->SetNull(true);
        return false;
    }
    if (io_data->GetMetadata()->IsCharacterOrBinaryType())
    {
        const int64_t total = static_cast<int64_t>(cell.m_bytes.size());
        // An offset beyond the value is pulled back to its end, which yields an empty piece and
        // false.
        const int64_t offset = std::min(in_offset, total);
        int64_t size = total - offset;
        // A negative maximum means no limit. For 10 bytes at offset 4 with a maximum of 5 and a
        // scripted limit of 3, the size goes from 6 to 5 to 3, and the read returns true because 7
        // is less than 10.
        size = (in_maxSize < 0) ? size : std::min(size, in_maxSize);
        size = (limit < 0) ? size : std::min(size, limit);
        // The length is set before the buffer is asked for, because a holder may size its buffer
        // here.
        io_data->SetLength(static_cast<uint32_t>(size));
        if (0 < size)
        {
            std::memcpy(io_data->GetBuffer(), cell.m_bytes.data() + offset, static_cast<size_t>(size));
        }
        return offset + size < total;
    }
    // A fixed-size value comes whole with every read.
    CopyFixed(io_data->GetBuffer(), cell.m_bytes);
    return false;
}

bool TestResult::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return m_script.m_bulkFetchSupported;
}

uint64_t TestResult::BulkFetch(uint64_t in_rowsetSize,
                               const std::vector<Tavro::DSI::IBulkProcessor*>& in_bulkProcessors)
{
    const uint64_t rowCount = m_rows.size();
    const uint64_t first = static_cast<uint64_t>(m_currentRow + 1);
    // With 5 rows and a rowset of 3, successive calls deliver 3, 2 and 0 rows. The comparison also
    // keeps the subtraction from wrapping once Move has gone past the end.
    const uint64_t rows = (first < rowCount) ? std::min(in_rowsetSize, rowCount - first) : 0;
    std::vector<AbstractColumnSegment::ValuePair>& pairs = m_bulkPairs;
    // Seven rows in segments of 3 go out as 3, 3 and 1. Every processor gets its column for one
    // segment before the next segment starts.
    for (uint64_t start = 0; start < rows; start += m_script.m_segmentRows)
    {
        const uint64_t count = std::min(m_script.m_segmentRows, rows - start);
        for (Tavro::DSI::IBulkProcessor* processor : in_bulkProcessors)
        {
            pairs.clear();
            for (uint64_t row = first + start; row < first + start + count; ++row)
            {
                const TestCell& cell = m_rows[row].at(processor->GetColumnIndex());
                // The pair points at the scripted bytes without copying them, and a NULL is told
                // apart by its length alone.
                pairs.push_back({cell.m_bytes.data(), cell.m_isNull ? AbstractColumnSegment::NULL_LENGTH
                                                                    : static_cast<int64_t>(cell.m_bytes.size())});
            }
            AbstractColumnSegment segment{};
            segment.m_kind = AbstractColumnSegment::PAIR;
            segment.m_rowCount = count;
            // The pairs are reused for the next processor, so this pointer holds good only during
            // the Process call.
            segment.m_pairs = pairs.data();
            processor->Process(segment);
        }
    }
    // The cursor stands on the last row delivered.
    m_currentRow += static_cast<int64_t>(rows);
    return rows;
}

} // namespace FerrowTest
