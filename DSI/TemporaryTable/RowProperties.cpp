// The row layout of temporary storage: widths, offsets and the cell format of
// plain rows.
#include "DSI/TemporaryTable/RowProperties.h"

#include "DSI/TemporaryTable/RowBlock.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

namespace {

// Message key shared with the row block.
const tavro_wstring SWP_INVALID_COL_NUM(L"SwapInvalidColumnNum");
const tavro_wstring g_period(L".");
const tavro_wstring g_doubleQuote(L"\"");
const tavro_wstring g_doubleDoubleQuote(L"\"\"");

constexpr size_t NullIndicatorOffset = RowProperties::NULL_INDICATOR_OFFSET;
constexpr size_t LengthOffset = RowProperties::LENGTH_OFFSET;
constexpr uint32_t FixedHeader = RowProperties::FIXED_HEADER;
constexpr uint32_t VariableHeader = RowProperties::VARIABLE_HEADER;
// Cell offsets and the row size of plain rows are multiples of this, counted from the start of the
// row.
constexpr uint64_t CellAlignment = 8;

// ODBC SQL type codes the widths depend on.
constexpr int16_t SqlNumeric = 2;
constexpr int16_t SqlDecimal = 3;
constexpr int16_t SqlTime = 10;
constexpr int16_t SqlTypeTime = 92;
constexpr int16_t SqlBigInt = -5;
constexpr int16_t SqlGuid = -11;

// Rounds up to the next multiple of 8 and leaves exact multiples alone: 13 gives 20 / 8 * 8 = 16,
// while 16 gives 23 / 8 * 8 = 16, and 0 stays 0.
uint64_t Aligned(uint64_t in_size)
{
    return (in_size + CellAlignment - 1) / CellAlignment * CellAlignment;
}

// Data widths in bytes, without the cell header. A type outside the list ends in an abort instead
// of a default width, so GetMaxColumnWidth asks IsIntervalType first, and a new interval type
// needs its own case here.
uint32_t IntervalWidth(Support::TDWType in_type)
{
    switch (in_type)
    {
        case Support::TDW_SQL_INTERVAL_DAY:
        case Support::TDW_SQL_INTERVAL_HOUR:
        case Support::TDW_SQL_INTERVAL_MINUTE:
        case Support::TDW_SQL_INTERVAL_MONTH:
        case Support::TDW_SQL_INTERVAL_YEAR:
            return 8;
        case Support::TDW_SQL_INTERVAL_DAY_TO_HOUR:
        case Support::TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        case Support::TDW_SQL_INTERVAL_SECOND:
        case Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return 12;
        case Support::TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        case Support::TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return 16;
        case Support::TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return 20;
        case Support::TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return 24;
        default:
            Support::tavro_abort(__func__, __FILE__, __LINE__, "Unexpected TDWType %d", static_cast<int>(in_type));
    }
}

// Every double quote doubled, the whole in double quotes.
tavro_wstring EscapeAndQuoteSQLIdentifier(const tavro_wstring& in_identifier)
{
    // Works on a copy, since the quotes inside must be doubled before the outer ones are added;
    // the other order would double the outer pair too. The name a"b comes out as "a""b".
    tavro_wstring escaped(in_identifier);
    escaped.Replace(g_doubleQuote, g_doubleDoubleQuote);
    return g_doubleQuote + escaped + g_doubleQuote;
}

// The data bytes a cell can hold, which undoes the header added in PrepareColumnInfo. It holds for
// plain rows only: with compression m_width carries no header, and the subtraction would give a
// wrong number.
uint32_t Capacity(const ColumnProperties& in_column)
{
    return in_column.m_width - (in_column.m_isVarLength ? VariableHeader : FixedHeader);
}

} // namespace

// The steps build on each other: the column list is copied first, the index and the count are read
// from that copy so that they include the extra column, and PrepareRowInfo then loops over
// m_columnCount.
RowProperties::RowProperties(IColumns* in_columns,
                             IColumn* in_extraColumn,
                             uint32_t in_longDataWidth,
                             bool in_useCompression,
                             bool in_splitsWideText)
    : m_useCompression(in_useCompression),
      m_maxRowSize(0),
      m_columnCount(0),
      m_extraColumnIndex(-1),
      m_hasExtraColumn(nullptr != in_extraColumn)
{
    TAVRO_ASSERT(in_columns);
    TAVRO_ASSERT(in_columns->GetColumnCount() > 0);
    FillOwnedMetadata(in_columns, in_extraColumn);
    if (m_hasExtraColumn)
    {
        // FillOwnedMetadata appends the extra column after the others, so it is the last one.
        // Without an extra column the index stays -1.
        m_extraColumnIndex = static_cast<int16_t>(m_columns->GetColumnCount() - 1);
    }
    m_columnCount = m_columns->GetColumnCount();
    PrepareRowInfo(in_longDataWidth, in_splitsWideText);
}

// The finished layout is copied as values and not computed again, so both objects agree on offsets
// and widths. Only the column list is rebuilt, which gives each object columns of its own.
RowProperties::RowProperties(const RowProperties& in_other)
    : m_useCompression(in_other.m_useCompression),
      m_maxRowSize(in_other.m_maxRowSize),
      m_columnCount(in_other.m_columnCount),
      m_colProperties(in_other.m_colProperties),
      m_extraColumnIndex(in_other.m_extraColumnIndex),
      m_hasExtraColumn(in_other.m_hasExtraColumn)
{
    // The source's list already holds the extra column.
    FillOwnedMetadata(in_other.m_columns.Get(), nullptr);
}

RowProperties::~RowProperties() = default;

void RowProperties::FillOwnedMetadata(IColumns* in_columns, IColumn* in_extraColumn)
{
    m_columns = Support::AutoPtr<DSIResultSetColumns>(new DSIResultSetColumns(true));
    const uint16_t count = in_columns->GetColumnCount();
    for (uint16_t column = 0; column < count; ++column)
    {
        // The copy arrives in a pointer to the derived column type. Detach gives up that ownership
        // so that a pointer to IColumn can take it over and pass it to the list.
        m_columns->AddColumn(Support::AutoPtr<IColumn>(CopyIColumn(in_columns->GetColumn(column)).Detach()));
    }
    if (nullptr != in_extraColumn)
    {
        m_columns->AddColumn(Support::AutoPtr<IColumn>(CopyIColumn(in_extraColumn).Detach()));
    }
}

// Runs once per object, on an empty layout: m_maxRowSize doubles as the running offset while the
// columns are added, so a value left from before would shift every cell.
void RowProperties::PrepareRowInfo(uint32_t in_longDataWidth, bool in_splitsWideText)
{
    TAVRO_ASSERT(0 == m_maxRowSize);
    TAVRO_ASSERT(0 == m_colProperties.size());
    m_colProperties.reserve(m_columnCount);
    for (uint16_t column = 0; column < m_columnCount; ++column)
    {
        PrepareColumnInfo(column, in_longDataWidth, in_splitsWideText);
    }
    if (!m_useCompression)
    {
        // Rows lie back to back in a block, at multiples of m_maxRowSize. A row size that is a
        // multiple of 8 gives the cells of later rows the same alignment as those of the first.
        m_maxRowSize = Aligned(m_maxRowSize);
    }
}

// Appends the entry for one column and moves the row size past it. Columns must come in index
// order, because the entry's position in m_colProperties is the column number.
void RowProperties::PrepareColumnInfo(uint16_t in_column, uint32_t in_longDataWidth, bool in_splitsWideText)
{
    IColumn* column = m_columns->GetColumn(in_column);
    const uint32_t splitWidth = in_splitsWideText ? GetSplitWidth(column, in_longDataWidth) : 0;
    // A split width of 0 means that the column is not split, and its cell then gets room for the
    // longest value.
    const uint32_t width = 0 != splitWidth ? splitWidth : GetMaxColumnWidth(column, in_longDataWidth);
    const bool isVarLength = column->GetMetadata()->IsCharacterOrBinaryType();
    if (m_useCompression)
    {
        // Compressed rows have no fixed cell positions, so the offset is 0, the width is the bare
        // data width without a header, and the row size is just the sum of these widths.
        m_colProperties.push_back(ColumnProperties{0, width, isVarLength});
        m_maxRowSize += width;
        return;
    }
    // Added in 64 bits, so that a width near the 32-bit limit plus its header reaches the checked
    // cast below as its true value instead of wrapping to a small one.
    const uint64_t cellWidth = static_cast<uint64_t>(width) + (isVarLength ? VariableHeader : FixedHeader);
    m_colProperties.push_back(ColumnProperties{
        m_maxRowSize,
        Support::tavro_number_cast_throw<uint32_t>(cellWidth, __func__, __FILE__, __LINE__),
        isVarLength});
    // Padding goes into the next cell's offset but not into m_width. A cell of 21 bytes keeps the
    // width 21, and the next one starts 24 bytes after it, so Capacity never counts padding as
    // room for data.
    m_maxRowSize += Aligned(cellWidth);
}

// The most data bytes a value of the column can take, without the cell header. The order of the
// tests matters: long data comes first, because its width is the caller's limit and not the
// declared length.
uint32_t RowProperties::GetMaxColumnWidth(IColumn* in_column, uint32_t in_longDataWidth)
{
    TAVRO_ASSERT(in_column);
    Support::SqlTypeMetadata* metadata = in_column->GetMetadata();
    TAVRO_ASSERT(metadata);
    if (metadata->IsCharacterOrBinaryType() && IsLongData(*metadata))
    {
        return in_longDataWidth;
    }
    if (metadata->IsAnyCharacterType())
    {
        // A declared length counts characters, and each may take the most
        // bytes a code point takes in the encoding: CHAR(12) in UTF-8 holds
        // up to 48 bytes.
        const uint64_t bytes = static_cast<uint64_t>(in_column->GetColumnSize()) *
                               Support::EncodingInfo::GetMaxBytesInCodePoint(metadata->GetEncoding());
        // The product is formed in 64 bits and checked here, so a very long declared length throws
        // instead of wrapping to a cell that is too small.
        return Support::tavro_number_cast_throw<uint32_t>(bytes, __func__, __FILE__, __LINE__);
    }
    if (metadata->IsBinaryType())
    {
        return in_column->GetColumnSize();
    }
    if (metadata->IsIntervalType())
    {
        return IntervalWidth(metadata->GetTDWType());
    }
    // The types named here get a fixed width of their own; the rest take the octet length from
    // their metadata.
    switch (metadata->GetSqlType())
    {
        case SqlBigInt:
            return 8;
        case SqlDecimal:
        case SqlNumeric:
            return 68;
        case SqlGuid:
            return 20;
        case SqlTime:
        case SqlTypeTime:
            return 12;
        default:
            return Support::tavro_number_cast_throw<uint32_t>(metadata->GetOctetLength(), __func__, __FILE__,
                                                              __LINE__);
    }
}

// A narrower width for bounded text, sized for one code unit per character instead of the longest
// code point. Returns 0 when there is nothing to gain or the column does not qualify: not text,
// long data, or a declared length of 0.
uint32_t RowProperties::GetSplitTextWidth(IColumn* in_column)
{
    TAVRO_ASSERT(in_column);
    Support::SqlTypeMetadata* metadata = in_column->GetMetadata();
    TAVRO_ASSERT(metadata);
    if (!metadata->IsAnyCharacterType() || IsLongData(*metadata) || 0 == in_column->GetColumnSize())
    {
        return 0;
    }
    const uint64_t codeUnits = static_cast<uint64_t>(in_column->GetColumnSize()) *
                               Support::EncodingInfo::GetNumBytesInCodeUnit(metadata->GetEncoding());
    // The width is chosen so that header and data together fill a multiple of 8, leaving no
    // padding. The extra 1 makes it larger than the code units by at least one byte and at most
    // eight. CHAR(12) in UTF-8 has 12 code units; with a header of 8 bytes, 21 would round up to
    // 24 and leave 16, against a full width of 48.
    const uint64_t split = Aligned(codeUnits + VariableHeader + 1) - VariableHeader;
    // The long data width can be 0 here, as long data has already returned above and the argument
    // is not used for other columns.
    const uint64_t full = GetMaxColumnWidth(in_column, 0);
    // Only a width that is really smaller counts. For short text the rounding can reach or pass
    // the full width, and the column then keeps its full cell.
    return split < full ? Support::tavro_number_cast_throw<uint32_t>(split, __func__, __FILE__, __LINE__) : 0;
}

// Adds unbounded text to the bounded case: it gets the long data width, capped at
// SPLIT_UNBOUNDED_TEXT_WIDTH. LOB columns go on to GetSplitTextWidth, which answers 0 for them, so
// they are never split.
uint32_t RowProperties::GetSplitWidth(IColumn* in_column, uint32_t in_longDataWidth)
{
    TAVRO_ASSERT(in_column);
    const Support::SqlTypeMetadata& metadata = *in_column->GetMetadata();
    if (metadata.IsAnyCharacterType() && !metadata.IsLOBType() && IsLongData(metadata))
    {
        return std::min(in_longDataWidth, SPLIT_UNBOUNDED_TEXT_WIDTH);
    }
    return GetSplitTextWidth(in_column);
}

// Makes the same choice as PrepareColumnInfo, so it matches the cells only when given the width
// and the split flag the layout was built with. An unsplit column that is not long data yields 0.
uint32_t RowProperties::GetKeptLongBytes(IColumn* in_column, uint32_t in_longDataWidth, bool in_splitsWideText)
{
    TAVRO_ASSERT(in_column);
    const uint32_t splitWidth = in_splitsWideText ? GetSplitWidth(in_column, in_longDataWidth) : 0;
    if (0 != splitWidth)
    {
        return splitWidth;
    }
    return IsLongData(*in_column->GetMetadata()) ? in_longDataWidth : 0;
}

// Covers the columns whose declared length gives no usable bound, so that the width has to come
// from the caller.
bool RowProperties::IsLongData(const Support::SqlTypeMetadata& in_metadata)
{
    return in_metadata.IsLOBType() || (in_metadata.IsCharacterOrBinaryType() && in_metadata.IsLengthUnbounded());
}

// Both metadata objects are duplicated and handed to the new column, so the copy does not share
// them with the source column.
Support::AutoPtr<DSIResultSetColumn> RowProperties::CopyIColumn(IColumn* in_column)
{
    TAVRO_ASSERT(in_column);
    Support::AutoPtr<Support::SqlTypeMetadata> metadata = in_column->GetMetadata()->Clone();
    Support::AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata(*in_column->GetColumnMetadata()));
    return Support::AutoPtr<DSIResultSetColumn>(
        new DSIResultSetColumn(std::move(metadata), std::move(columnMetadata)));
}

void RowProperties::ThrowInvalidColumn()
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, SWP_INVALID_COL_NUM));
}

// Writes one cell of a plain row; io_row is the start of the row, not of the cell. A fixed cell
// stores no length, so a value shorter than the cell leaves the remaining bytes as they were.
void RowProperties::WriteData(uint16_t in_column, const void* in_value, uint32_t in_length, unsigned char* io_row) const
{
    CheckColumn(in_column);
    const ColumnProperties& column = m_colProperties[in_column];
    unsigned char* cell = io_row + column.m_offset;
    if (nullptr == in_value)
    {
        // Only the indicator changes. The old length and data stay in the cell, so a reader must
        // look at the indicator first.
        cell[NullIndicatorOffset] = 0;
        return;
    }
    // Checked before anything is written: a value that does not fit leaves
    // the cell as it was, NULL or not.
    const uint32_t capacity = Capacity(column);
    if (in_length > capacity)
    {
        std::vector<tavro_wstring> parameters;
        parameters.push_back(GetQualifiedColumnName(in_column));
        parameters.push_back(Support::NumberConverter::ConvertUInt32ToWString(capacity));
        parameters.push_back(Support::NumberConverter::ConvertUInt32ToWString(in_length));
        TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"TempTableCellOverflow"), parameters));
    }
    cell[NullIndicatorOffset] = 1;
    if (column.m_isVarLength)
    {
        std::memcpy(cell + LengthOffset, &in_length, sizeof in_length);
        std::memcpy(cell + VariableHeader, in_value, in_length);
        return;
    }
    std::memcpy(cell + FixedHeader, in_value, in_length);
}

// Hands a value, or a piece of a variable one, to io_data and returns true when more is left. With
// a length of 10, an offset of 4 and a maximum of 3, 6 bytes remain, 3 are given and the result is
// true; the next call with offset 7 gives the last 3 and returns false. Fixed columns are given
// whole, whatever the offset and the maximum.
bool RowProperties::WriteSqlData(uint16_t in_column,
                                 const unsigned char* in_value,
                                 uint32_t in_length,
                                 Support::SqlData* io_data,
                                 int64_t in_offset,
                                 int64_t in_maxSize) const
{
    CheckColumn(in_column);
    if (nullptr == in_value)
    {
        io_data->SetNull(true);
        return false;
    }
    // An offset equal to the length is allowed and yields an empty piece. The subtraction is done
    // in 64 bits, since in_length is unsigned and would not go below zero by itself.
    if (in_offset < 0 || static_cast<int64_t>(in_length) - in_offset < 0)
    {
        TAVROTHROW_INVALID_ARG();
    }
    const unsigned char* source = in_value;
    uint32_t size = in_length;
    bool cutShort = false;
    if (m_colProperties[in_column].m_isVarLength)
    {
        const int64_t remaining = static_cast<int64_t>(in_length) - in_offset;
        source = in_value + in_offset;
        size = static_cast<uint32_t>(remaining);
        // A maximum of -1 means no limit. A piece that fits exactly is not cut short.
        if (-1 != in_maxSize && remaining > in_maxSize)
        {
            TAVRO_ASSERT(in_maxSize >= 0);
            size = static_cast<uint32_t>(in_maxSize);
            cutShort = true;
        }
    }
    io_data->SetNull(false);
    if (Support::TDW_BUFFER_ATTACHED == io_data->GetMetadata()->GetBufferOwnership())
    {
        // The holder then reads the row block's bytes, which must stay put.
        io_data->AttachBuffer(const_cast<unsigned char*>(source), size);
        return cutShort;
    }
    io_data->SetLength(size);
    // An empty value skips the copy, as memcpy needs valid pointers even for zero bytes.
    if (size > 0)
    {
        std::memcpy(io_data->GetBuffer(), source, size);
    }
    return cutShort;
}

tavro_wstring RowProperties::GetQualifiedColumnName(uint16_t in_column) const
{
    IColumn* column = m_columns->GetColumn(in_column);
    tavro_wstring parts[4];
    column->GetCatalogName(parts[0]);
    column->GetSchemaName(parts[1]);
    column->GetTableName(parts[2]);
    column->GetName(parts[3]);
    tavro_wstring result(L"");
    for (const tavro_wstring& part : parts)
    {
        // The period depends on what came before and not on the part itself, so missing leading
        // parts vanish while a gap in the middle stays visible: table t and column n give "t"."n",
        // and catalog c without a schema gives "c".."t"."n".
        if (0 != result.GetLength())
        {
            result += g_period;
        }
        if (0 != part.GetLength())
        {
            result += EscapeAndQuoteSQLIdentifier(part);
        }
    }
    return result;
}

RowBlockProperties::RowBlockProperties(IColumns* in_columns,
                                       IColumn* in_extraColumn,
                                       uint32_t in_longDataWidth,
                                       uint64_t in_blockSize,
                                       bool in_useCompression,
                                       bool in_splitsWideText)
    : RowProperties(in_columns, in_extraColumn, in_longDataWidth, in_useCompression, in_splitsWideText),
      m_maxBlockSize(in_blockSize),
      m_blockMemory(0),
      m_rowsPerBlock(0)
{
    // With compression the number of rows is not known in advance: m_rowsPerBlock stays 0 and the
    // block keeps the requested size.
    if (!m_useCompression)
    {
        // A block holds at least one row, even when that row is larger than the requested size.
        // The size is then cut or raised to whole rows: 1000 bytes with rows of 48 make 20 rows
        // and 960 bytes, while a row of 1504 makes a block of 1504.
        const uint64_t rows = in_blockSize < m_maxRowSize ? 1 : in_blockSize / m_maxRowSize;
        m_rowsPerBlock = Support::tavro_number_cast_throw<uint32_t>(rows, __func__, __FILE__, __LINE__);
        m_maxBlockSize = m_rowsPerBlock * m_maxRowSize;
    }
    // Computed after the block size has its final value, and counts the RowBlock object along with
    // its rows.
    m_blockMemory = m_maxBlockSize + sizeof(RowBlock);
}

RowBlockProperties::RowBlockProperties(const RowBlockProperties& in_other)
    : RowProperties(in_other),
      m_maxBlockSize(in_other.m_maxBlockSize),
      m_blockMemory(in_other.m_blockMemory),
      m_rowsPerBlock(in_other.m_rowsPerBlock)
{
}

RowBlockProperties::~RowBlockProperties() = default;

// Checks one plain row and throws at the first bad cell, after tracing its column.
void RowBlockProperties::Validate(const unsigned char* in_row) const
{
    for (uint16_t index = 0; index < m_columnCount; ++index)
    {
        const ColumnProperties& column = m_colProperties[index];
        const unsigned char* cell = in_row + column.m_offset;
        const unsigned indicator = cell[NullIndicatorOffset];
        if (indicator > 1)
        {
            TAVRO_TRACE(1, "Invalid null indicator for column %d: %d", static_cast<int>(index),
                        static_cast<int>(indicator));
            TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"InvalidTemporaryTableData")));
        }
        if (!column.m_isVarLength)
        {
            continue;
        }
        uint32_t length = 0;
        std::memcpy(&length, cell + LengthOffset, sizeof length);
        // The length is checked in NULL cells too. WriteData leaves it untouched for NULL, so the
        // row's memory must already hold a length within the capacity, such as 0.
        if (length > Capacity(column))
        {
            TAVRO_TRACE(1, "Invalid length for column %d: was %u, expected max of %u", static_cast<int>(index), length,
                        Capacity(column));
            TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"InvalidTemporaryTableData")));
        }
    }
}

// The first pass only gathers a verdict over all rows. The second runs on failure alone and lets
// Validate trace the column and throw. Both must apply the same tests, so a change to one belongs
// in the other.
void RowBlockProperties::ValidateRows(const unsigned char* in_rows, uint32_t in_rowCount) const
{
    bool valid = true;
    for (uint32_t row = 0; row < in_rowCount; ++row)
    {
        const unsigned char* cells = in_rows + row * m_maxRowSize;
        for (const ColumnProperties& column : m_colProperties)
        {
            const unsigned char* cell = cells + column.m_offset;
            valid &= cell[NullIndicatorOffset] <= 1;
            if (column.m_isVarLength)
            {
                uint32_t length = 0;
                std::memcpy(&length, cell + LengthOffset, sizeof length);
                valid &= length <= Capacity(column);
            }
        }
    }
    if (valid)
    {
        return;
    }
    for (uint32_t row = 0; row < in_rowCount; ++row)
    {
        Validate(in_rows + row * m_maxRowSize);
    }
    // Unreachable: the rows' own check found what this pass found.
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"InvalidTemporaryTableData")));
}

// Writes the rows without padding or unused space, cell after cell in column order. Each cell
// starts with its indicator byte; NULL adds nothing more, a fixed cell adds its data, and a
// variable one adds its length and the bytes in use. The text abc thus takes 1 + 4 + 3 = 8 bytes.
// UnpackRows reads this same order, so the two must change together.
void RowBlockProperties::PackRows(const unsigned char* in_rows, uint32_t in_rowCount,
                                  std::vector<unsigned char>& out_image) const
{
    out_image.clear();
    out_image.reserve(static_cast<size_t>(in_rowCount) * m_maxRowSize);
    for (uint32_t row = 0; row < in_rowCount; ++row)
    {
        const unsigned char* cells = in_rows + row * m_maxRowSize;
        for (const ColumnProperties& column : m_colProperties)
        {
            const unsigned char* cell = cells + column.m_offset;
            const unsigned char indicator = cell[NullIndicatorOffset];
            out_image.push_back(indicator);
            if (0 == indicator)
            {
                continue;
            }
            if (!column.m_isVarLength)
            {
                out_image.insert(out_image.end(), cell + FixedHeader, cell + column.m_width);
                continue;
            }
            uint32_t length = 0;
            std::memcpy(&length, cell + LengthOffset, sizeof length);
            // The length is checked as the cell was written: never past it.
            length = std::min(length, Capacity(column));
            // Length and data go out as one run, so the data must follow the length directly:
            // UnpackRows expects exactly four length bytes before it.
            out_image.insert(out_image.end(), cell + LengthOffset, cell + VariableHeader + length);
        }
    }
}

// Rebuilds plain rows from the image made by PackRows and needs the same layout. Each read is
// checked against the bytes left. When it throws, io_rows is already partly overwritten, unless
// the row count was the reason.
void RowBlockProperties::UnpackRows(const unsigned char* in_image, size_t in_length, uint32_t in_rowCount,
                                    unsigned char* io_rows) const
{
    const auto invalid = [] {
        TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"InvalidTemporaryTableData")));
    };
    // Checked before the memory is touched, as io_rows is filled for as many rows as the caller
    // names.
    if (in_rowCount > m_rowsPerBlock)
    {
        invalid();
    }
    // The image has no bytes for padding, for NULL cells or for the unused end of variable cells.
    // Zeroing sets them, and gives NULL cells the length 0, which Validate accepts.
    std::memset(io_rows, 0, static_cast<size_t>(in_rowCount) * m_maxRowSize);
    size_t at = 0;
    for (uint32_t row = 0; row < in_rowCount; ++row)
    {
        unsigned char* cells = io_rows + row * m_maxRowSize;
        for (const ColumnProperties& column : m_colProperties)
        {
            unsigned char* cell = cells + column.m_offset;
            if (at >= in_length || in_image[at] > 1)
            {
                invalid();
            }
            cell[NullIndicatorOffset] = in_image[at++];
            if (0 == cell[NullIndicatorOffset])
            {
                continue;
            }
            // Fixed cells have no length in the image, so it comes from the layout; variable cells
            // replace it with the stored one.
            uint32_t length = column.m_width - FixedHeader;
            if (column.m_isVarLength)
            {
                // The position never passes in_length, so this unsigned subtraction cannot wrap.
                // Adding to the position instead could overflow.
                if (in_length - at < sizeof length)
                {
                    invalid();
                }
                std::memcpy(&length, in_image + at, sizeof length);
                std::memcpy(cell + LengthOffset, in_image + at, sizeof length);
                at += sizeof length;
                // Limits the copy to the cell, while the next test limits it to the image. Both
                // are needed before the bytes are copied.
                if (length > Capacity(column))
                {
                    invalid();
                }
            }
            if (in_length - at < length)
            {
                invalid();
            }
            std::memcpy(cell + (column.m_isVarLength ? VariableHeader : FixedHeader), in_image + at, length);
            at += length;
        }
    }
    // The image must be used up exactly; bytes left over mean that it does not match the row count
    // or the layout.
    if (at != in_length)
    {
        invalid();
    }
}

} // namespace DSI
} // namespace Tavro
