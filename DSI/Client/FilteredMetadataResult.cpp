/*
 * Presents a metadata source as a forward-only result set: the output columns come first, the
 * custom columns after them. The constructor takes over the source, the columns and the filters.
 * Move then advances the source, skipping rows that IsRowAccepted refuses while filtering is on,
 * and RetrieveData reads from the row where the source stands. The source alone holds the
 * position, so moving it by another route would change the row being read.
 */
#include "DSI/FilteredMetadataResult.h"

#include "ColumnListErrors.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMetadataFilter.h"
#include "DSI/DSIMetadataSource.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

namespace {

// Raises a general error that carries a message key instead of finished text.
[[noreturn]] void ThrowKey(const wchar_t* in_key)
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(in_key)));
}

// Moves every pointer into the owning vector, whose room was reserved, and
// empties the source vector; nothing here can fail.
template <class T>
void TakeAll(std::vector<T*>& io_from, Support::AutoVector<T>& io_to)
{
    for (T* element : io_from)
    {
        io_to.TakeOwnership(element);
    }
    io_from.clear();
}

} // namespace

// Everything that can fail comes first, so that a failure leaves every part
// with the caller.
FilteredMetadataResult::FilteredMetadataResult(DSIMetadataSource* in_source,
                                               std::vector<DSIOutputMetadataColumn*>& io_outputColumns,
                                               std::vector<DSIMetadataFilter*>& io_filters, Support::ILogger* in_log,
                                               bool in_isFiltering)
    : m_log(in_log), m_isFiltering(in_isFiltering)
{
    if (!in_source)
    {
        ThrowKey(L"MetadataSourceNotFound");
    }
    if (m_isFiltering)
    {
        // The source sees the filters while the caller still owns them. Room in m_filters is
        // reserved only after this call, so it fits the list as the source leaves it.
        in_source->PassdownFilters(io_filters);
    }
    // TakeAll relies on this room: with it, taking ownership needs no allocation that could throw
    // halfway through a move.
    m_outputColumns.reserve(io_outputColumns.size());
    m_filters.reserve(io_filters.size());

    std::vector<DSICustomMetadataColumn*> customColumns;
    // Until TakeAll runs, these raw pointers belong to nobody else, so a failure in the source or
    // in reserve has to delete them here.
    try
    {
        in_source->GetCustomColumns(customColumns);
        m_customColumns.reserve(customColumns.size());
    }
    catch (...)
    {
        for (DSICustomMetadataColumn* column : customColumns)
        {
            delete column;
        }
        throw;
    }
    TakeAll(customColumns, m_customColumns);
    // This allocation is the last step that can throw. The custom columns already belong to the
    // member, which frees them in that case, and the caller's source and vectors are still
    // untouched.
    m_selectColumns.Attach(new DSIMetadataColumns(m_outputColumns.GetVector(), m_customColumns.GetVector()));

    // Ownership passes to this object from here on; a throwing step added below would leave it
    // split between caller and result.
    m_rawData.Attach(in_source);
    TakeAll(io_outputColumns, m_outputColumns);
    TakeAll(io_filters, m_filters);
}

FilteredMetadataResult::~FilteredMetadataResult() = default;

// Matches IsBulkFetchSupported, which answers false.
uint64_t FilteredMetadataResult::BulkFetch(uint64_t, const std::vector<IBulkProcessor*>&)
{
    ThrowKey(L"FuncNotSupported");
}

void FilteredMetadataResult::CloseCursor()
{
    m_rawData->CloseCursor();
}

// The flags grow on demand: setting column 5 first creates six entries, with columns 0 to 4 not
// needed. They are only recorded; RetrieveData does not consult them.
void FilteredMetadataResult::SetDataNeeded(uint16_t in_column, bool in_dataNeeded)
{
    if (in_column >= m_dataNeeded.size())
    {
        m_dataNeeded.resize(size_t(in_column) + 1, 0);
    }
    m_dataNeeded[in_column] = in_dataNeeded ? 1 : 0;
}

bool FilteredMetadataResult::GetDataNeeded(uint16_t in_column)
{
    return (in_column < m_dataNeeded.size()) && (0 != m_dataNeeded[in_column]);
}

// With 18 output columns, column 17 is the last of them and column 20 is custom column 2. An
// output column is read from the source by its tag unless it is derived, in which case the source
// is not asked.
bool FilteredMetadataResult::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                          int64_t in_maxSize)
{
    TAVRO_ASSERT(m_rawData.Get());
    if (in_column < m_outputColumns.size())
    {
        const DSIOutputMetadataColumn& column = *m_outputColumns[in_column];
        if (DSI_NOT_DERIVED_COLUMN == column.GetDerivedColumnID())
        {
            return m_rawData->GetMetadata(column.GetOutputColumnTag(), io_data, in_offset, in_maxSize);
        }
        return GetDerivedMetadata(column.GetDerivedColumnID(), io_data, in_offset, in_maxSize);
    }
    const uint16_t customIndex = static_cast<uint16_t>(in_column - m_outputColumns.size());
    if (customIndex < m_customColumns.size())
    {
        return m_rawData->GetCustomMetadata(m_customColumns[customIndex]->GetCustomMetadataColumnTag(), io_data,
                                            in_offset, in_maxSize);
    }
    ThrowInvalidColumnNumber(in_column);
}

void FilteredMetadataResult::MarkCell(uint16_t)
{
    ThrowKey(L"CellmarkingNotSupported");
}

DSIResultType FilteredMetadataResult::GetResultType()
{
    return RESULT_SET;
}

bool FilteredMetadataResult::HasRowCount()
{
    uint64_t count = 0;
    return GetRowCount(count);
}

// The source's count would include rows that Move skips, so no count is given while rows are
// filtered, and out_rowCount stays as it was. If the source does not know its count, out_rowCount
// holds ROW_COUNT_UNKNOWN and the answer is false.
bool FilteredMetadataResult::GetRowCount(uint64_t& out_rowCount)
{
    if (IsFilteringRows())
    {
        return false;
    }
    out_rowCount = m_rawData->GetRowCount();
    return ROW_COUNT_UNKNOWN != out_rowCount;
}

IColumns* FilteredMetadataResult::GetSelectColumns()
{
    return m_selectColumns.Get();
}

bool FilteredMetadataResult::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

void FilteredMetadataResult::SetCursorType(DSICursorType in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
    {
        TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"CursorTypeNotSupported"),
                                {Support::NumberConverter::ConvertInt32ToWString(in_cursorType)}));
    }
}

void FilteredMetadataResult::SetFetchRowsetSize(uint64_t) {}

// Rows are pulled from the source only until one passes; the caller's
// direction and offset are repeated for every row skipped.
bool FilteredMetadataResult::Move(DSIDirection in_direction, int64_t in_offset)
{
    bool moved = m_rawData->Move(in_direction, in_offset);
    if (!m_isFiltering)
    {
        return moved;
    }
    // If the source's next three rows are refused, refused and accepted, one call moves it three
    // times. The loop also ends when the source runs out, and the caller then gets false.
    while (moved && !IsRowAccepted())
    {
        moved = m_rawData->Move(in_direction, in_offset);
    }
    return moved;
}

// Each filter reads only its own column; the first that refuses decides.
bool FilteredMetadataResult::IsRowAccepted()
{
    for (const DSIMetadataFilter* filter : m_filters)
    {
        // Loads the whole cell (offset 0, no size limit) into the filter's own holder, which
        // Filter reads next; without this the filter would judge the previous row. With no
        // filters, every row passes.
        m_rawData->GetMetadata(filter->GetTag(), filter->GetSqlData(), 0, -1);
        if (!filter->Filter())
        {
            return false;
        }
    }
    return true;
}

// The only derived column supported is the one that is always null; offset and size play no part,
// and false says no data remains.
bool FilteredMetadataResult::GetDerivedMetadata(DSIDerivedMetadataColumnID in_id, Support::SqlData* io_data, int64_t,
                                                int64_t)
{
    if (DSI_NULL_DERIVED_COLUMN != in_id)
    {
        ThrowKey(L"InvalidDerivedColumnID");
    }
    io_data->SetNull(true);
    return false;
}

} // namespace DSI
} // namespace Tavro
