#include "SQLEngine/ETHeapTable.h"

#include "DSI/DSIException.h"
#include "DSI/IBulkProcessor.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/ILogger.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "TemporaryTable/ETHeapTable.cpp";

// Written for an empty value, which may have no buffer but is no NULL.
const unsigned char EMPTY_CELL = 0;

// The block the source's rows are read into: enough rows that a bulk fetch
// costs little per row, few enough bytes to stay in the cache.
const uint64_t BLOCK_ROWS = 1024;
const uint64_t BLOCK_BYTES = 64 * 1024;
// How many values ahead the scan of a column's values asks for memory.
const uint64_t PREFETCH_DISTANCE = 512;

uint64_t BlockRowCountOf(uint64_t in_rowLength)
{
    return std::max<uint64_t>(1, std::min<uint64_t>(BLOCK_ROWS, BLOCK_BYTES / std::max<uint64_t>(in_rowLength, 1)));
}

// The heap's rows and the block's, and for each block row a pointer and a
// candidate flag: the rows the source is read into, and whether each may
// still enter the heap.
uint64_t BufferSizeOf(uint64_t in_heapSize, uint64_t in_blockRowCount, uint64_t in_rowLength)
{
    const uint64_t blockExtra = in_blockRowCount * (sizeof(unsigned char*) + 1);
    if (in_heapSize >=
        (std::numeric_limits<uint64_t>::max() - blockExtra) / std::max<uint64_t>(in_rowLength, 1) - in_blockRowCount)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return (in_heapSize + in_blockRowCount) * in_rowLength + blockExtra;
}

// Calls in_action(row, value, length) for every row of a strided or pair
// segment, the layout looked at once.
template <typename Action>
void ForEachValue(const Support::AbstractColumnSegment& in_segment, const Action& in_action)
{
    if (Support::AbstractColumnSegment::PAIR == in_segment.m_kind)
    {
        for (uint64_t row = 0; row < in_segment.m_rowCount; ++row)
        {
            in_action(row, in_segment.m_pairs[row].m_value, in_segment.m_pairs[row].m_length);
        }
        return;
    }
    if (Support::AbstractColumnSegment::STRIDED != in_segment.m_kind)
    {
        SETHROW_INVALID_OPR_IN("Process", SOURCE);
    }
    const auto* values = static_cast<const unsigned char*>(in_segment.m_strided.m_values);
    const auto* lengths = reinterpret_cast<const unsigned char*>(in_segment.m_strided.m_lengths);
    for (uint64_t row = 0; row < in_segment.m_rowCount; ++row)
    {
        int64_t length = 0;
        std::memcpy(&length, lengths + static_cast<int64_t>(row) * in_segment.m_strided.m_lengthStride,
                    sizeof length);
        in_action(row, values + static_cast<int64_t>(row) * in_segment.m_strided.m_valueStride, length);
    }
}

int64_t CapacityOf(const DSI::ColumnProperties& in_column)
{
    return static_cast<int64_t>(in_column.m_width) -
           (in_column.m_isVarLength ? DSI::RowProperties::VARIABLE_HEADER : DSI::RowProperties::FIXED_HEADER);
}

// Calls in_action(row) for each row of the first in_count whose flag is
// set, skipping eight clear flags at a time: after the heap has filled,
// most rows of a block are no candidates.
template <typename Action>
void ForEachCandidate(const unsigned char* in_isCandidate, uint64_t in_count, const Action& in_action)
{
    uint64_t row = 0;
    while (row < in_count)
    {
        if (row + sizeof(uint64_t) <= in_count)
        {
            uint64_t flags = 0;
            std::memcpy(&flags, in_isCandidate + row, sizeof flags);
            if (0 == flags)
            {
                row += sizeof(uint64_t);
                continue;
            }
        }
        if (0 != in_isCandidate[row])
        {
            in_action(row);
        }
        ++row;
    }
}

// Takes one column's cells of a bulk fetch into the block's rows. The
// writer of the first key may also be given a bound, the first-key prefix
// of the heap's last row: a row whose prefix sorts after it can never
// enter the heap (the last row is only ever replaced by one that sorts no
// later), so it is marked and neither this column's cell nor those of the
// writers after it are copied.
class BlockCellWriter : public DSI::IBulkProcessor
{
public:
    BlockCellWriter(uint16_t in_column, const DSI::RowProperties& in_layout, const ETRowComparator& in_comparator,
                    unsigned char* const* in_rows, unsigned char* io_isCandidate, uint64_t in_rowCount)
        : m_column(in_column),
          m_layout(in_layout),
          m_comparator(in_comparator),
          m_rows(in_rows),
          m_isCandidate(io_isCandidate),
          m_rowCount(in_rowCount),
          m_capacity(CapacityOf(in_layout.GetColumnProperties(in_column))),
          m_next(0),
          m_hasBound(false),
          m_bound{0, 0}
    {
    }

    uint16_t GetColumnIndex() const override { return m_column; }

    // Before each fetch: from the block's first row, bounded or not.
    void Restart(bool in_hasBound, const ETRowComparator::Prefix& in_bound)
    {
        m_next = 0;
        m_hasBound = in_hasBound;
        m_bound = in_bound;
    }

    uint64_t Process(const Support::AbstractColumnSegment& in_segment) override
    {
        // More rows than the fetch asked for would not fit the block.
        if (in_segment.m_rowCount > m_rowCount - m_next)
        {
            SETHROW_INVALID_OPR_IN("Process", SOURCE);
        }
        if (m_hasBound)
        {
            WriteCandidates(in_segment);
        }
        else
        {
            ForEachValue(in_segment, [this](uint64_t in_row, const void* in_value, int64_t in_length) {
                if (0 != m_isCandidate[m_next + in_row])
                {
                    WriteCell(m_next + in_row, in_value, in_length);
                }
            });
        }
        CheckSkippedRows(in_segment);
        m_next += in_segment.m_rowCount;
        return in_segment.m_rowCount;
    }

private:
    // Marks the rows that may enter the heap and writes their cells.
    void WriteCandidates(const Support::AbstractColumnSegment& in_segment)
    {
        m_comparator.WithPlainPrefixType([this, &in_segment](auto in_type) {
            MarkCandidates<decltype(in_type)>(in_segment);
        });
        ForEachCandidate(m_isCandidate + m_next, in_segment.m_rowCount, [this, &in_segment](uint64_t in_row) {
            WriteCell(m_next + in_row, in_segment.GetValue(in_row), in_segment.GetLength(in_row));
        });
    }

    // The bound taken apart once per segment, so that the loop over the
    // values keeps it in registers: every value's prefix has rank 1, a
    // NULL's a rank of its own.
    template <typename T>
    void MarkCandidates(const Support::AbstractColumnSegment& in_segment) const
    {
        const int64_t width = m_comparator.GetPlainPrefixWidth();
        const uint64_t mask = m_comparator.GetPlainPrefixMask();
        const uint64_t limit = m_bound.m_value;
        const bool takesAllValues = 1 < m_bound.m_rank;
        const bool takesSomeValues = 1 == m_bound.m_rank;
        const unsigned char takesNull =
            ETRowComparator::IsPrefixAfter(m_comparator.GetPlainPrefixOfValue(nullptr), m_bound) ? 0 : 1;
        unsigned char* const isCandidate = m_isCandidate + m_next;
        const auto mark = [=](uint64_t in_row, const void* in_value, int64_t in_length) {
            if (Support::AbstractColumnSegment::NULL_LENGTH == in_length)
            {
                isCandidate[in_row] = takesNull;
                return;
            }
            // A value of another size is left to the full comparison.
            const bool isOdd = (width != in_length) || (nullptr == in_value);
            const uint64_t prefix =
                isOdd ? 0 : ETRowComparator::GetOrderedBits<T>(static_cast<const unsigned char*>(in_value)) ^ mask;
            isCandidate[in_row] = (isOdd || takesAllValues || (takesSomeValues && prefix <= limit)) ? 1 : 0;
        };
        if (IsDenseWithoutNulls(in_segment, sizeof(T), width))
        {
            // The common run of plain values: one comparison a value,
            // without branches.
            if (takesAllValues || !takesSomeValues)
            {
                std::memset(isCandidate, takesAllValues ? 1 : 0, in_segment.m_rowCount);
                return;
            }
            const auto* values = static_cast<const unsigned char*>(in_segment.m_strided.m_values);
            for (uint64_t row = 0; row < in_segment.m_rowCount; ++row)
            {
                // Asked ahead of the hardware's own fetching, which falls
                // behind when other cores load the memory too; past the
                // segment's end it is only a hint, never a read.
                __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(values) +
                                                                 (row + PREFETCH_DISTANCE) * sizeof(T)));
                const uint64_t prefix = ETRowComparator::GetOrderedBits<T>(values + row * sizeof(T)) ^ mask;
                isCandidate[row] = static_cast<unsigned char>(prefix <= limit);
            }
            return;
        }
        ForEachValue(in_segment, mark);
    }

    // Values of in_size bytes back to back, each of the same length in_width
    // (so no NULL among them).
    static bool IsDenseWithoutNulls(const Support::AbstractColumnSegment& in_segment, size_t in_size,
                                    int64_t in_width)
    {
        if ((Support::AbstractColumnSegment::STRIDED != in_segment.m_kind) ||
            (nullptr == in_segment.m_strided.m_values) || (0 != in_segment.m_strided.m_lengthStride) ||
            (static_cast<int64_t>(in_size) != in_segment.m_strided.m_valueStride) ||
            (static_cast<int64_t>(in_size) != in_width))
        {
            return false;
        }
        int64_t length = 0;
        std::memcpy(&length, in_segment.m_strided.m_lengths, sizeof length);
        return in_width == length;
    }

    bool Fits(int64_t in_length) const
    {
        return (Support::AbstractColumnSegment::NULL_LENGTH == in_length) ||
               ((0 <= in_length) && (in_length <= m_capacity));
    }

    // A row left out still raises for a value too long for its cell, as
    // copying it would.
    void CheckSkippedRows(const Support::AbstractColumnSegment& in_segment)
    {
        if ((Support::AbstractColumnSegment::STRIDED == in_segment.m_kind) &&
            (0 == in_segment.m_strided.m_lengthStride))
        {
            int64_t length = 0;
            std::memcpy(&length, in_segment.m_strided.m_lengths, sizeof length);
            if (Fits(length))
            {
                return;
            }
        }
        ForEachValue(in_segment, [this](uint64_t in_row, const void* in_value, int64_t in_length) {
            if ((0 == m_isCandidate[m_next + in_row]) && !Fits(in_length))
            {
                WriteCell(m_next + in_row, in_value, in_length);
            }
        });
    }

    void WriteCell(uint64_t in_row, const void* in_value, int64_t in_length)
    {
        unsigned char* row = m_rows[in_row];
        if (Support::AbstractColumnSegment::NULL_LENGTH == in_length)
        {
            m_layout.WriteData(m_column, nullptr, 0, row);
            return;
        }
        m_layout.WriteData(m_column, nullptr == in_value ? &EMPTY_CELL : in_value,
                           Support::tavro_number_cast_throw<uint32_t>(in_length, __func__, __FILE__, __LINE__), row);
    }

    const uint16_t m_column;
    const DSI::RowProperties& m_layout;
    const ETRowComparator& m_comparator;
    unsigned char* const* const m_rows;
    unsigned char* const m_isCandidate;
    const uint64_t m_rowCount;
    const int64_t m_capacity;
    uint64_t m_next;
    bool m_hasBound;
    ETRowComparator::Prefix m_bound;
};

} // namespace

ETHeapTable::ETHeapTable(DSI::IColumns& in_columns, DSIExtCustomBehaviorProvider* in_provider,
                         const std::vector<SESortSpec>& in_sortSpecs, unsigned int in_nullCollation,
                         ETRelationalExpr& in_source, uint64_t in_heapSize, bool in_isHeapSizeExact,
                         const DSI::RowProperties& in_rowProperties, DSIExtDataEngineContext& in_context)
    : m_heapSize(in_heapSize),
      m_size(0),
      m_isHeapSizeExact(in_isHeapSizeExact),
      m_selectColumns(in_columns),
      m_srcRelExpr(in_source),
      m_dataEngineContext(in_context),
      m_rowProperties(in_rowProperties),
      m_rowComparator(m_rowProperties),
      m_rowLength(m_rowProperties.GetMaxRowSize()),
      m_blockRowCount(BlockRowCountOf(m_rowLength)),
      m_bufferSize(BufferSizeOf(in_heapSize, m_blockRowCount, m_rowLength)),
      // The only allocation of rows: a row evicted from the heap lends its
      // buffer to the block.
      m_rowBuffers(new unsigned char[m_bufferSize]),
      m_isHeapFormed(false),
      m_isPositioned(false),
      m_currentRow(0)
{
    TAVRO_ASSERT(!in_sortSpecs.empty());
    TAVRO_ASSERT(!m_rowProperties.UsesCompression());
    PrepareSortKeys(in_sortSpecs, in_provider, in_nullCollation);
    m_rows.reserve(m_heapSize);
}

ETHeapTable::~ETHeapTable() = default;

void ETHeapTable::PrepareSortKeys(const std::vector<SESortSpec>& in_sortSpecs,
                                  DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation)
{
    std::vector<ETColumnKeyInfo> keys;
    keys.reserve(in_sortSpecs.size());
    for (const SESortSpec& spec : in_sortSpecs)
    {
        DSI::IColumn* column = m_selectColumns.GetColumn(spec.m_column);
        keys.push_back(
            ETColumnKeyInfo{spec.m_column, column->GetMetadata(), column->GetCollation(), spec.m_isAscending});
    }
    m_sortKeys.Attach(new ETKeySet(keys, in_provider, in_nullCollation));
    m_rowComparator.SetKeySet(*m_sortKeys);
}

bool ETHeapTable::IsSourceKnownEmpty()
{
    uint64_t count = 0;
    return m_srcRelExpr.GetRowCount(count) && 0 == count;
}

bool ETHeapTable::MoveSource()
{
    // Move tells the source's listeners too.
    return m_srcRelExpr.Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1));
}

void ETHeapTable::ReadSourceRow(std::vector<ETDataRequest>& io_requests, unsigned char* out_row)
{
    for (uint16_t column = 0; column < io_requests.size(); ++column)
    {
        ETDataRequest& request = io_requests[column];
        Support::SqlData* value = request.GetSqlData();
        value->SetNull(false);
        m_srcRelExpr.RetrieveData(column, request);
        if (value->IsNull())
        {
            m_rowProperties.WriteData(column, nullptr, 0, out_row);
            continue;
        }
        const void* bytes = value->GetBuffer();
        m_rowProperties.WriteData(column, nullptr == bytes ? &EMPTY_CELL : bytes, value->GetLength(), out_row);
    }
}

void ETHeapTable::RetrieveAndSort()
{
    TAVRO_ASSERT(m_srcRelExpr.IsOpen());
    m_rows.clear();
    m_isHeapFormed = false;
    m_isPositioned = false;
    m_currentRow = 0;
    m_size = 0;
    if (0 == m_heapSize || IsSourceKnownEmpty())
    {
        return;
    }
    // The kept rows took block buffers and left theirs at the last read.
    for (uint64_t row = 0; row < m_blockRowCount; ++row)
    {
        BlockRows()[row] = RowBuffer(m_heapSize + row);
    }
    if (!ReadSourceInBlocks())
    {
        ReadSourceByRows();
    }
    if (m_isHeapSizeExact && m_rows.size() < m_heapSize)
    {
        WarnOfMissingRows(m_rows.size());
    }
    const auto sortsBefore = [this](const unsigned char* in_left, const unsigned char* in_right) {
        return SortsBefore(in_left, in_right);
    };
    if (m_isHeapFormed)
    {
        std::sort_heap(m_rows.begin(), m_rows.end(), sortsBefore);
    }
    else
    {
        std::sort(m_rows.begin(), m_rows.end(), sortsBefore);
    }
    m_size = m_rows.size();
}

void ETHeapTable::ReadSourceByRows()
{
    // Freed on every way out, an error of the source among them.
    std::vector<ETDataRequest> requests;
    const uint16_t columnCount = m_selectColumns.GetColumnCount();
    requests.reserve(columnCount);
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        Support::SqlTypeMetadata* metadata = m_selectColumns.GetColumn(column)->GetMetadata();
        TAVRO_ASSERT(!DSI::RowProperties::IsLongData(*metadata));
        requests.emplace_back(metadata, false);
        requests.back().SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
    while (MoveSource())
    {
        // Refused before the row is read.
        RefuseRowBeyondExactSize();
        ReadSourceRow(requests, BlockRows()[0]);
        OfferRow(BlockRows()[0]);
    }
}

bool ETHeapTable::ReadSourceInBlocks()
{
    const uint16_t columnCount = m_selectColumns.GetColumnCount();
    std::set<uint32_t> columns;
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        columns.insert(column);
    }
    if (!m_srcRelExpr.IsBulkFetchSupported(columns))
    {
        return false;
    }
    const bool hasBound =
        m_rowComparator.HasPlainPrefix() && (&m_rowProperties == m_rowComparator.GetPlainLayout());
    const uint16_t boundColumn = hasBound ? m_rowComparator.GetPlainPrefixColumn() : 0;
    std::vector<BlockCellWriter> writers;
    writers.reserve(columnCount);
    std::vector<DSI::IBulkProcessor*> processors;
    processors.reserve(columnCount);
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        writers.emplace_back(column, m_rowProperties, m_rowComparator, BlockRows(), IsCandidate(), m_blockRowCount);
    }
    // The bounded writer first: sources deliver in the processors' order,
    // and the writers after it copy only the rows it kept.
    processors.push_back(&writers[boundColumn]);
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        if (column != boundColumn)
        {
            processors.push_back(&writers[column]);
        }
    }
    while (true)
    {
        uint64_t rowCount = m_blockRowCount;
        if (m_isHeapSizeExact)
        {
            // At most one row beyond the exact size, as a move finds it.
            rowCount = std::min(rowCount, m_heapSize + 1 - m_rows.size());
        }
        std::memset(IsCandidate(), 1, rowCount);
        const ETRowComparator::Prefix bound =
            (hasBound && m_isHeapFormed) ? m_rowComparator.GetPlainPrefix(m_rows.front()) : ETRowComparator::Prefix{0, 0};
        for (BlockCellWriter& writer : writers)
        {
            writer.Restart(hasBound && m_isHeapFormed && (writer.GetColumnIndex() == boundColumn), bound);
        }
        const uint64_t delivered = m_srcRelExpr.BulkFetch(rowCount, processors);
        if (0 == delivered)
        {
            return true;
        }
        ForEachCandidate(IsCandidate(), delivered, [this](uint64_t in_row) {
            RefuseRowBeyondExactSize();
            OfferRow(BlockRows()[in_row]);
        });
    }
}

void ETHeapTable::RefuseRowBeyondExactSize()
{
    if (m_isHeapSizeExact && m_rows.size() == m_heapSize)
    {
        m_rows.clear();
        SETHROW(SE_ERR_MAX_ROW_SIZE_EXCEEDED, std::to_string(m_heapSize));
    }
}

void ETHeapTable::OfferRow(unsigned char*& io_row)
{
    if (m_rows.size() < m_heapSize)
    {
        unsigned char* kept = RowBuffer(m_rows.size());
        std::memcpy(kept, io_row, m_rowLength);
        m_rows.push_back(kept);
        return;
    }
    const auto sortsBefore = [this](const unsigned char* in_left, const unsigned char* in_right) {
        return SortsBefore(in_left, in_right);
    };
    if (!m_isHeapFormed)
    {
        // The heap's top is the kept row that sorts last.
        std::make_heap(m_rows.begin(), m_rows.end(), sortsBefore);
        m_isHeapFormed = true;
    }
    if (!sortsBefore(m_rows.front(), io_row))
    {
        // A tie with the top replaces it: the later row wins.
        std::pop_heap(m_rows.begin(), m_rows.end(), sortsBefore);
        std::swap(m_rows.back(), io_row);
        std::push_heap(m_rows.begin(), m_rows.end(), sortsBefore);
    }
}

void ETHeapTable::WarnOfMissingRows(uint64_t in_rowsRead)
{
    static const char* const FORMAT = "Expecting %zd rows, but only get %zd rows.";
    const auto expected = static_cast<ssize_t>(m_heapSize);
    const auto read = static_cast<ssize_t>(in_rowsRead);
    TAVRO_TRACE(2, FORMAT, expected, read);
    DSIExtSqlDataEngine* engine = m_dataEngineContext.GetDataEngine();
    Support::ILogger* log = nullptr == engine ? nullptr : engine->GetLog();
    if (nullptr != log && Support::LOG_WARNING <= log->GetLogLevel())
    {
        log->LogWarning("Tavro::SQLEngine", "ETHeapTable", "RetrieveAndSort", FORMAT, expected, read);
    }
}

bool ETHeapTable::Move(DSI::DSIDirection in_direction, int64_t in_offset)
{
    DSI::DSIDirection direction = in_direction;
    int64_t offset = in_offset;
    if (!m_isPositioned)
    {
        // The first move counts from before the first row.
        m_isPositioned = true;
        m_currentRow = 0;
        if (DSI::DSI_DIR_NEXT == direction)
        {
            direction = DSI::DSI_DIR_FIRST;
        }
        else if (DSI::DSI_DIR_RELATIVE == direction)
        {
            offset = in_offset - 1;
        }
    }
    return DSI::ITemporaryTable::MoveRow(direction, offset, m_size, m_currentRow);
}

bool ETHeapTable::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize)
{
    const unsigned char* row = m_rows[GetCurrentRow()];
    uint32_t length = 0;
    const unsigned char* value = m_rowProperties.RetrieveData(in_column, row, length);
    return m_rowProperties.WriteSqlData(in_column, value, length, io_data, in_offset, in_maxSize);
}

uint64_t ETHeapTable::GetCurrentRow() const
{
    TAVRO_ASSERT(m_currentRow < m_size);
    return m_currentRow;
}

void ETHeapTable::CloseCursor()
{
    m_currentRow = 0;
    m_size = 0;
    m_isPositioned = false;
    m_rows.clear();
}

void ETHeapTable::AppendRow()
{
    TAVROTHROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"FuncNotSupported")));
}

bool ETHeapTable::WriteData(uint16_t, Support::SqlData*, uint64_t)
{
    SETHROW_INVALID_OPR_IN("WriteData", SOURCE);
}

bool ETHeapTable::LastAppendFilledBlock()
{
    SETHROW_INVALID_OPR_IN("LastAppendFilledBlock", SOURCE);
}

uint64_t ETHeapTable::BulkFetch(uint64_t, const std::vector<DSI::IBulkProcessor*>&)
{
    SETHROW_INVALID_OPR_IN("BulkFetch", SOURCE);
}

void ETHeapTable::SetDataNeeded(uint16_t, bool)
{
    SETHROW_INVALID_OPR_IN("SetDataNeeded", SOURCE);
}

bool ETHeapTable::GetDataNeeded(uint16_t)
{
    SETHROW_INVALID_OPR_IN("GetDataNeeded", SOURCE);
}

} // namespace SQLEngine
} // namespace Tavro
