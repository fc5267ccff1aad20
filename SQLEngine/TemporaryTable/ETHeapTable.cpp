#include "SQLEngine/ETHeapTable.h"

#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/trace.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "TemporaryTable/ETHeapTable.cpp";

// Written for an empty value, which may have no buffer but is no NULL.
const unsigned char EMPTY_CELL = 0;

uint64_t BufferSizeOf(uint64_t in_heapSize, uint64_t in_rowLength)
{
    if (in_heapSize >= std::numeric_limits<uint64_t>::max() / std::max<uint64_t>(in_rowLength, 1) - 1)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return (in_heapSize + 1) * in_rowLength;
}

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
      m_bufferSize(BufferSizeOf(in_heapSize, m_rowProperties.GetMaxRowSize())),
      // The only allocation of rows: a row evicted from the heap lends its
      // buffer to the next candidate.
      m_rowBuffers(new unsigned char[m_bufferSize]),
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
    m_isPositioned = false;
    m_currentRow = 0;
    if (0 == m_heapSize || IsSourceKnownEmpty())
    {
        m_size = 0;
        return;
    }
    // Freed on every way out, an error of the source among them.
    std::vector<ETDataRequest> requests;
    const uint16_t columnCount = m_selectColumns.GetColumnCount();
    requests.reserve(columnCount);
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        Support::SqlTypeMetadata* metadata = m_selectColumns.GetColumn(column)->GetMetadata();
        TAVRO_ASSERT(!metadata->IsLOBType());
        requests.emplace_back(metadata, false);
        requests.back().SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
    m_size = 0;

    while (m_rows.size() < m_heapSize && MoveSource())
    {
        unsigned char* row = RowBuffer(m_rows.size());
        ReadSourceRow(requests, row);
        m_rows.push_back(row);
    }
    if (m_isHeapSizeExact && m_rows.size() < m_heapSize)
    {
        WarnOfMissingRows(m_rows.size());
    }
    const auto sortsBefore = [this](const unsigned char* in_left, const unsigned char* in_right) {
        return m_rowComparator(in_left, in_right);
    };
    if (m_rows.size() < m_heapSize || !MoveSource())
    {
        std::sort(m_rows.begin(), m_rows.end(), sortsBefore);
    }
    else
    {
        if (m_isHeapSizeExact)
        {
            m_rows.clear();
            SETHROW(SE_ERR_MAX_ROW_SIZE_EXCEEDED, std::to_string(m_heapSize));
        }
        SelectFirstRows(requests, RowBuffer(m_heapSize));
    }
    m_size = m_rows.size();
}

void ETHeapTable::SelectFirstRows(std::vector<ETDataRequest>& io_requests, unsigned char* io_spare)
{
    const auto sortsBefore = [this](const unsigned char* in_left, const unsigned char* in_right) {
        return m_rowComparator(in_left, in_right);
    };
    // The heap's top is the kept row that sorts last.
    std::make_heap(m_rows.begin(), m_rows.end(), sortsBefore);
    unsigned char* spare = io_spare;
    do
    {
        ReadSourceRow(io_requests, spare);
        if (!sortsBefore(m_rows.front(), spare))
        {
            // A tie with the top replaces it: the later row wins.
            std::pop_heap(m_rows.begin(), m_rows.end(), sortsBefore);
            std::swap(m_rows.back(), spare);
            std::push_heap(m_rows.begin(), m_rows.end(), sortsBefore);
        }
    } while (MoveSource());
    std::sort_heap(m_rows.begin(), m_rows.end(), sortsBefore);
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
