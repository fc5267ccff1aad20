// The OLE DB provider-types rowset over a loaded type-information result.
#include "DSI/ProviderTypesResultAdapter.h"

#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SchemaValues.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <cstring>
#include <sqlext.h>

namespace Tavro {
namespace DSI {

namespace {

// Positions in the OLE DB type-information list.
const uint16_t DATA_TYPE = 1;
// Positions count from 0 and index the wrapped result's columns as well as the cells of a Row.
const uint16_t IS_NULLABLE = 6;
const uint16_t CASE_SENSITIVE = 7;
const uint16_t SEARCHABLE = 8;
const uint16_t UNSIGNED_ATTRIBUTE = 9;
const uint16_t FIXED_PREC_SCALE = 10;
const uint16_t AUTO_UNIQUE_VALUE = 11;
const uint16_t BEST_MATCH = 19;

// A column shown with another type than the wrapped result gives it. The type has to fit the bytes
// that LoadRow stores: two for DATA_TYPE, four for SEARCHABLE, one for each SQL_BIT column.
struct Replacement
{
    uint16_t m_position;
    const wchar_t* m_name;
    int16_t m_sqlType;
    bool m_isUnsigned;
    int16_t m_nullable;
};

const Replacement REPLACEMENTS[] = {
    {DATA_TYPE, L"DATA_TYPE", SQL_SMALLINT, true, 0},   {IS_NULLABLE, L"IS_NULLABLE", SQL_BIT, false, 1},
    {CASE_SENSITIVE, L"CASE_SENSITIVE", SQL_BIT, false, 0}, {SEARCHABLE, L"SEARCHABLE", SQL_INTEGER, true, 0},
    {UNSIGNED_ATTRIBUTE, L"UNSIGNED_ATTRIBUTE", SQL_BIT, false, 1},
    {FIXED_PREC_SCALE, L"FIXED_PREC_SCALE", SQL_BIT, false, 0},
    {AUTO_UNIQUE_VALUE, L"AUTO_UNIQUE_VALUE", SQL_BIT, false, 0}};

// The families in which one type is preferred over the others: the long type
// loses to any other, the fixed-length one to the variable-length one.
struct Family
{
    int16_t m_long;
    int16_t m_fixed;
    int16_t m_variable;
};

// The order is shared with inFamily in PlaceCandidate and with the entries of m_familyBest; all
// three must change together.
const Family FAMILIES[] = {{SQL_LONGVARCHAR, SQL_CHAR, SQL_VARCHAR},
                           {SQL_WLONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR},
                           {SQL_LONGVARBINARY, SQL_BINARY, SQL_VARBINARY}};

// Copies the bytes, so a row does not depend on the holder, which is refilled for the next one.
// Length 0 gives an empty cell, which is not the same as a null one.
std::vector<unsigned char> BytesOf(const void* in_bytes, size_t in_length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(in_bytes);
    return std::vector<unsigned char>(bytes, bytes + in_length);
}

std::vector<unsigned char> Byte(bool in_value)
{
    return std::vector<unsigned char>(1, in_value ? 1 : 0);
}

} // namespace

ProviderTypesResultAdapter::ProviderTypesResultAdapter(bool in_restrictByType, uint16_t in_dataType,
                                                       bool in_restrictByBestMatch, bool in_bestMatch)
    : m_isStarted(false),
      m_restrictByType(in_restrictByType),
      m_dataType(in_dataType),
      m_restrictByBestMatch(in_restrictByBestMatch),
      m_bestMatch(in_bestMatch)
{
    // With all three at the end of the empty rows, Move answers false until a result is taken.
    m_begin = m_end = m_current = m_rows.end();
}

ProviderTypesResultAdapter::~ProviderTypesResultAdapter()
{
    // The column adapter was built on the wrapped result's columns, so it is released first.
    m_columns.Attach(nullptr);
}

// Replaces any earlier result. The old column adapter goes before the result it was built on, and
// rows and family winners are cleared so that the earlier load cannot influence which types win
// now. All rows are then read into memory, and the restrictions only pick a range of them.
void ProviderTypesResultAdapter::TakeResult(Support::AutoPtr<IResult> in_result)
{
    m_columns.Attach(nullptr);
    m_rows.clear();
    for (std::optional<int16_t>& best : m_familyBest)
    {
        best.reset();
    }
    TakeWrappedResult(std::move(in_result));
    Support::AutoPtr<ColumnsMetadataAdapter> columns(new ColumnsMetadataAdapter(Wrapped().GetSelectColumns()));
    for (const Replacement& replacement : REPLACEMENTS)
    {
        columns->AddMappedColumn(replacement.m_position,
                                 SchemaValues::MakeColumn(replacement.m_name, replacement.m_sqlType,
                                                          replacement.m_isUnsigned, replacement.m_nullable));
    }
    m_columns = std::move(columns);
    LoadRows();
    // The bounds depend on which keys exist, so they are looked up only after loading.
    SetRange();
    // Positioned now, so that no move starts from an unset position.
    m_current = m_begin;
    m_isStarted = false;
}

// Loading -----------------------------------------------------------------------------------------------

void ProviderTypesResultAdapter::LoadRows()
{
    // Reads the wrapped result to its end, using one holder per column for all rows, and closes
    // its cursor on success and failure alike.
    IResult& wrapped = Wrapped();
    IColumns* columns = wrapped.GetSelectColumns();
    const uint16_t count = columns->GetColumnCount();
    // LoadRow and PlaceCandidate index cells up to BEST_MATCH without further checks.
    TAVRO_ASSERT(count > BEST_MATCH);
    m_dataNeeded.assign(count, false);
    std::vector<Support::AutoPtr<Support::SqlData>> values;
    values.reserve(count);
    for (uint16_t column = 0; column < count; ++column)
    {
        // Each column is requested, whatever the consumer later marks as needed, because the rows
        // are kept in full.
        wrapped.SetDataNeeded(column, true);
        values.push_back(SchemaValues::MakeHolder(*columns, column));
    }
    wrapped.SetCursorType(DSI_FORWARD_ONLY);
    try
    {
        while (wrapped.Move(DSI_DIR_NEXT, 1))
        {
            for (uint16_t column = 0; column < count; ++column)
            {
                // The holder still carries the previous row's state; a null left over from there
                // must not stick to this value.
                values[column]->SetNull(false);
                wrapped.RetrieveData(column, values[column].Get(), 0, -1);
            }
            LoadRow(values);
        }
    }
    catch (...)
    {
        wrapped.CloseCursor();
        throw;
    }
    wrapped.CloseCursor();
}

// Converts one source row into stored cells, then files it by OLE DB type code and by whether it
// is the best match for that code. A cell that is not set here reads as null later.
void ProviderTypesResultAdapter::LoadRow(std::vector<Support::AutoPtr<Support::SqlData>>& in_values)
{
    Row row(in_values.size());
    int16_t sqlType = 0;
    uint16_t code = 0;
    bool isCandidate = false;
    for (uint16_t column = 0; column < in_values.size(); ++column)
    {
        Support::SqlData& value = *in_values[column];
        // Null cells stay unset, except BEST_MATCH, for which null has a meaning of its own below.
        if (value.IsNull() && BEST_MATCH != column)
        {
            continue;
        }
        switch (column)
        {
            case DATA_TYPE:
            {
                // Looks ahead to a later column, which works because the whole row was retrieved
                // before this call. A null attribute counts as signed.
                Support::SqlData& unsignedAttribute = *in_values[UNSIGNED_ATTRIBUTE];
                const bool isSigned =
                    unsignedAttribute.IsNull() || 0 == SchemaValues::IntegerOf(unsignedAttribute);
                sqlType = static_cast<int16_t>(SchemaValues::IntegerOf(value));
                code = SchemaValues::OleDbTypeCode(sqlType, isSigned);
                row[column] = BytesOf(&code, sizeof code);
                break;
            }
            case IS_NULLABLE:
            {
                const int64_t nullable = SchemaValues::IntegerOf(value);
                // Any other value leaves the cell null.
                if (0 == nullable || 1 == nullable)
                {
                    row[column] = Byte(1 == nullable);
                }
                break;
            }
            case CASE_SENSITIVE:
            case UNSIGNED_ATTRIBUTE:
            case FIXED_PREC_SCALE:
            case AUTO_UNIQUE_VALUE:
                row[column] = Byte(1 == SchemaValues::IntegerOf(value));
                break;
            case SEARCHABLE:
            {
                const int64_t searchable = SchemaValues::IntegerOf(value);
                // The codes shift by one, so 0 to 3 become 1 to 4; a value outside that range
                // leaves the cell null.
                if (0 <= searchable && searchable <= 3)
                {
                    const uint32_t oledb = static_cast<uint32_t>(searchable) + 1;
                    row[column] = BytesOf(&oledb, sizeof oledb);
                }
                break;
            }
            case BEST_MATCH:
            {
                // An unknown best match counts as one.
                const unsigned char one = 1;
                row[column] = value.IsNull() ? BytesOf(&one, 1) : BytesOf(value.GetBuffer(), value.GetLength());
                isCandidate = !row[column]->empty() && 0 != (*row[column])[0];
                break;
            }
            default:
                row[column] = BytesOf(value.GetBuffer(), value.GetLength());
                break;
        }
    }
    const Support::SqlDataTypeUtilities& types =
        *Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance();
    // Interval types do not compete for best match, and neither do rows that do not claim it. In
    // the key, true means not the best, so these rows sort after the best one of their code.
    if (!isCandidate || types.IsIntervalType(sqlType))
    {
        m_rows.emplace(RowKey(code, true), std::move(row));
        return;
    }
    PlaceCandidate(sqlType, code, std::move(row));
}

// Keeps at most one best row per type code. Outside the families the first candidate for a code
// stays best. Within a family, SQL_CHAR followed by SQL_VARCHAR makes the latter best, and a later
// SQL_LONGVARCHAR or SQL_CHAR loses to it.
void ProviderTypesResultAdapter::PlaceCandidate(int16_t in_sqlType, uint16_t in_code, Row in_row)
{
    const Support::SqlDataTypeUtilities& types =
        *Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance();
    const bool inFamily[3] = {types.IsCharacterType(in_sqlType), types.IsWideCharacterType(in_sqlType),
                              types.IsBinaryType(in_sqlType)};
    const RowKey bestKey(in_code, false);
    auto best = m_rows.find(bestKey);
    bool wins = m_rows.end() == best;
    for (size_t family = 0; family < 3; ++family)
    {
        if (!inFamily[family])
        {
            continue;
        }
        std::optional<int16_t>& familyBest = m_familyBest[family];
        const Family& rule = FAMILIES[family];
        // For a family type this replaces the first-come answer above: it wins if the family has
        // no best yet, if the best is the long type and this one is not, or if variable length
        // meets fixed.
        wins = !familyBest || (rule.m_long == *familyBest && rule.m_long != in_sqlType) ||
               (rule.m_fixed == *familyBest && rule.m_variable == in_sqlType);
        if (wins)
        {
            familyBest = in_sqlType;
        }
        break;
    }
    if (!wins)
    {
        // The losing row claimed to be best, so its cell is corrected to agree with its key.
        in_row[BEST_MATCH] = Byte(false);
        m_rows.emplace(RowKey(in_code, true), std::move(in_row));
        return;
    }
    if (m_rows.end() != best)
    {
        // The former best keeps its data but no longer matches best.
        Row former = std::move(best->second);
        // The old entry has to leave the best key before the new row is placed under it. Its data
        // was moved out first, since erasing destroys it.
        m_rows.erase(best);
        former[BEST_MATCH] = Byte(false);
        m_rows.emplace(RowKey(in_code, true), std::move(former));
    }
    m_rows.emplace(bestKey, std::move(in_row));
}

// Relies on keys sorting by type code first and, within a code, the best row (false) before the
// others (true).
void ProviderTypesResultAdapter::SetRange()
{
    if (m_restrictByType && m_restrictByBestMatch)
    {
        // The key flag means not the best, hence the negation: asking for best matches looks up
        // false.
        auto range = m_rows.equal_range(RowKey(m_dataType, !m_bestMatch));
        m_begin = range.first;
        m_end = range.second;
        return;
    }
    if (m_restrictByType)
    {
        // Spans both flags of the one code, so the best row and the others are all included.
        m_begin = m_rows.lower_bound(RowKey(m_dataType, false));
        m_end = m_rows.upper_bound(RowKey(m_dataType, true));
        return;
    }
    m_begin = m_rows.begin();
    m_end = m_rows.end();
}

// Needed only for a best-match restriction without a type, whose rows are scattered over all
// codes. In the other cases SetRange has already cut the range exactly.
bool ProviderTypesResultAdapter::IsInRowset(Rows::const_iterator in_row) const
{
    return !m_restrictByBestMatch || m_restrictByType || in_row->first.second != m_bestMatch;
}

// Reading -----------------------------------------------------------------------------------------------

void ProviderTypesResultAdapter::SkipToRowsetRow()
{
    while (m_end != m_current && !IsInRowset(m_current))
    {
        ++m_current;
    }
}

// Goes forward one row at a time and ignores the offset. The first call does not step past
// m_current, since that row has not been delivered yet; it only skips rows outside the rowset.
bool ProviderTypesResultAdapter::Move(DSIDirection in_direction, int64_t)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        TAVROTHROW_INVALID_OPR(L"ProviderTypesResultAdapter::Move");
    }
    if (m_end == m_current)
    {
        return false;
    }
    if (m_isStarted)
    {
        ++m_current;
    }
    m_isStarted = true;
    SkipToRowsetRow();
    return m_end != m_current;
}

// Hands out a cell whole or in pieces and answers whether data remains. For 10 bytes, offset 4 and
// size 4 give bytes 4 to 7 and true; offset 8 gives the last 2 and false.
bool ProviderTypesResultAdapter::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                              int64_t in_maxSize)
{
    TAVRO_ASSERT(nullptr != io_data);
    if (!m_isStarted || m_end == m_current || in_column >= m_current->second.size())
    {
        TAVROTHROW_INVALID_OPR(L"ProviderTypesResultAdapter::RetrieveData");
    }
    const Cell& cell = m_current->second[in_column];
    if (!cell)
    {
        io_data->SetNull(true);
        return false;
    }
    const int64_t length = static_cast<int64_t>(cell->size());
    // A size of -1 asks for the whole cell and disregards the offset. Otherwise the offset is held
    // between 0 and the length, so an offset past the end yields 0 bytes.
    const int64_t offset = -1 == in_maxSize ? 0 : std::min(std::max<int64_t>(in_offset, 0), length);
    const int64_t count = -1 == in_maxSize ? length : std::min(in_maxSize, length - offset);
    io_data->SetNull(false);
    const unsigned char* bytes = cell->data() + offset;
    if (Support::TDW_BUFFER_ATTACHED == io_data->GetMetadata()->GetBufferOwnership())
    {
        // An attached holder points straight into the stored row, so the bytes last only until the
        // rows are replaced.
        io_data->AttachBuffer(const_cast<unsigned char*>(bytes), static_cast<uint32_t>(count));
    }
    else
    {
        io_data->SetLength(static_cast<uint32_t>(count));
        if (0 < count)
        {
            std::memcpy(io_data->GetBuffer(), bytes, static_cast<size_t>(count));
        }
    }
    return offset + count < length;
}

void ProviderTypesResultAdapter::CloseCursor()
{
    // The rows stay loaded; Move answers false until SetCursorType rewinds.
    m_current = m_end;
}

void ProviderTypesResultAdapter::SetDataNeeded(uint16_t in_column, bool in_dataNeeded)
{
    if (in_column >= m_dataNeeded.size())
    {
        TAVROTHROW_INVALID_ARG();
    }
    // Only recorded, since the data was already loaded. The valid range is the column count of the
    // last load.
    m_dataNeeded[in_column] = in_dataNeeded;
}

bool ProviderTypesResultAdapter::GetDataNeeded(uint16_t in_column)
{
    if (in_column >= m_dataNeeded.size())
    {
        TAVROTHROW_INVALID_ARG();
    }
    return m_dataNeeded[in_column];
}

void ProviderTypesResultAdapter::MarkCell(uint16_t)
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"CellmarkingNotSupported")));
}

DSIResultType ProviderTypesResultAdapter::GetResultType()
{
    return RESULT_SET;
}

bool ProviderTypesResultAdapter::HasRowCount()
{
    return true;
}

// Counts by walking the range with its own iterator, so it can be called in the middle of reading
// without moving the cursor.
uint64_t ProviderTypesResultAdapter::GetRowCount()
{
    uint64_t count = 0;
    for (auto row = m_begin; row != m_end; ++row)
    {
        count += IsInRowset(row) ? 1 : 0;
    }
    return count;
}

bool ProviderTypesResultAdapter::GetRowCount(uint64_t& out_rowCount)
{
    out_rowCount = GetRowCount();
    return true;
}

IColumns* ProviderTypesResultAdapter::GetSelectColumns()
{
    return m_columns.Get();
}

// Also rewinds: after this call the next Move delivers the first row again, even if the cursor was
// closed.
void ProviderTypesResultAdapter::SetCursorType(DSICursorType in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
    {
        TAVROTHROW_INVALID_OPR(L"ProviderTypesResultAdapter::SetCursorType");
    }
    m_current = m_begin;
    m_isStarted = false;
}

void ProviderTypesResultAdapter::SetFetchRowsetSize(uint64_t)
{
}

} // namespace DSI
} // namespace Tavro
