#pragma once

#include "DSI/DSIResultSetColumns.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {

class DSIResultSetColumn;
class IColumn;
class IColumns;

// The place of one column in a row of temporary storage.
struct ColumnProperties
{
    // Byte offset of the cell in a plain row; 0 in compressed mode.
    uint64_t m_offset;
    // Plain mode: the largest value plus the cell header (4 bytes, 8 for
    // variable-length cells). Compressed mode: the largest value.
    uint32_t m_width;
    // Character, wide-character and binary cells store their value's length.
    bool m_isVarLength;
};

// The fixed layout of one row of temporary storage over a column list, and
// the reading and writing of its cells.
//
// Plain mode: a row is its cells in column order, each at an 8-byte aligned
// offset: a null indicator byte (0 NULL, 1 value), three unused bytes, for a
// variable-length cell its length (32-bit, native order), then the value.
// Compressed mode: values go to the column compressor of the row block; the
// widths only estimate the row size.
//
// Long data gets the width the caller grants instead of its column size. A
// layout that splits text gives bounded text whose encoding may take more
// bytes than its length counts, and text of unbounded length, a narrower
// split width instead (see GetSplitWidth): its table keeps the longer values
// whole elsewhere.
// Immutable after construction.
class RowProperties
{
public:
    // The columns are copied deeply; the extra column, when given, becomes
    // the last one.
    RowProperties(IColumns* in_columns,
                  IColumn* in_extraColumn,
                  uint32_t in_longDataWidth,
                  bool in_useCompression,
                  bool in_splitsWideText = false);
    RowProperties(const RowProperties& in_other);
    RowProperties& operator=(const RowProperties&) = delete;
    virtual ~RowProperties();

    // Writes one cell of a plain row; null bytes write NULL. A value longer
    // than the cell raises "TempTableCellOverflow" and leaves the cell as it
    // was.
    void WriteData(uint16_t in_column, const void* in_value, uint32_t in_length, unsigned char* io_row) const;

    // The cell's value inside the row, or null (length 0) for NULL. Inline:
    // sorts and merges read cells many times per row.
    const unsigned char* RetrieveData(uint16_t in_column, const unsigned char* in_row, uint32_t& out_length) const
    {
        CheckColumn(in_column);
        const ColumnProperties& column = m_colProperties[in_column];
        const unsigned char* cell = in_row + column.m_offset;
        if (0 == cell[NULL_INDICATOR_OFFSET])
        {
            out_length = 0;
            return nullptr;
        }
        if (column.m_isVarLength)
        {
            std::memcpy(&out_length, cell + LENGTH_OFFSET, sizeof out_length);
            return cell + VARIABLE_HEADER;
        }
        out_length = column.m_width - FIXED_HEADER;
        return cell + FIXED_HEADER;
    }

    // Copies (or, for a holder on attached buffers, attaches) the stored
    // value from in_offset, at most in_maxSize bytes (-1: all), into the
    // holder. Fixed-length values ignore offset and maximum. True when the
    // value was cut short.
    bool WriteSqlData(uint16_t in_column,
                      const unsigned char* in_value,
                      uint32_t in_length,
                      Support::SqlData* io_data,
                      int64_t in_offset,
                      int64_t in_maxSize) const;

    // Quoted, dot-joined catalog, schema, table and column name, for messages.
    Support::tavro_wstring GetQualifiedColumnName(uint16_t in_column) const;

    // The largest value the column takes in a cell.
    static uint32_t GetMaxColumnWidth(IColumn* in_column, uint32_t in_longDataWidth);

    // The cell a layout that splits wide text gives a bounded character
    // column whose encoding may take more bytes than the column's length in
    // code units (VARCHAR(20) in UTF-8 takes up to 80 bytes): one code unit
    // a character and the rest of the cell's 8-byte alignment, so that a
    // value of that many code units or fewer stays whole in the row. 0 for
    // any other column, and where that cell would be no smaller.
    static uint32_t GetSplitTextWidth(IColumn* in_column);

    // The cell a layout that splits text gives the column: for text of
    // unbounded length (not a LOB type) SPLIT_UNBOUNDED_TEXT_WIDTH, at most
    // in_longDataWidth; for bounded text its split text width; 0 otherwise.
    static uint32_t GetSplitWidth(IColumn* in_column, uint32_t in_longDataWidth);

    // The first bytes of the column's values a table keeps in the row when
    // it keeps the rest elsewhere: the split width where the table splits
    // text, else in_longDataWidth for long data, else 0 (the row holds every
    // value whole).
    static uint32_t GetKeptLongBytes(IColumn* in_column, uint32_t in_longDataWidth, bool in_splitsWideText);

    // Whether temporary storage keeps the type's values as long data: a cell
    // of their first bytes, the whole value elsewhere. Long types, and text
    // or binary types whose values may exceed their declared length.
    static bool IsLongData(const Support::SqlTypeMetadata& in_metadata);

    // A new result-set column over copies of the column's type and metadata.
    static Support::AutoPtr<DSIResultSetColumn> CopyIColumn(IColumn* in_column);

    bool UsesCompression() const { return m_useCompression; }
    uint64_t GetMaxRowSize() const { return m_maxRowSize; }
    uint16_t GetColumnCount() const { return m_columnCount; }
    IColumns* GetColumns() const { return m_columns.Get(); }
    const ColumnProperties& GetColumnProperties(uint16_t in_column) const { return m_colProperties[in_column]; }
    int16_t GetExtraColumnIndex() const { return m_extraColumnIndex; }
    bool HasExtraColumn() const { return m_hasExtraColumn; }

    // Raises "SwapInvalidColumnNum" for a column outside the layout.
    void CheckColumn(uint16_t in_column) const
    {
        if (in_column >= m_columnCount)
        {
            ThrowInvalidColumn();
        }
    }

    // The plain cell's header: the null indicator, then for variable-length
    // cells the length, then the value.
    static constexpr size_t NULL_INDICATOR_OFFSET = 0;
    static constexpr size_t LENGTH_OFFSET = 4;
    static constexpr uint32_t FIXED_HEADER = 4;
    static constexpr uint32_t VARIABLE_HEADER = 8;

    // The bytes a splitting layout keeps in the row of a text value of
    // unbounded length (a STRING): the cell of a short VARCHAR, so that the
    // short values most such columns hold cost their row no more than they
    // would as VARCHAR, and stay whole in it; longer ones keep these first
    // bytes and their whole value elsewhere, as long data does.
    static constexpr uint32_t SPLIT_UNBOUNDED_TEXT_WIDTH = 40;

protected:
    [[noreturn]] static void ThrowInvalidColumn();
    void FillOwnedMetadata(IColumns* in_columns, IColumn* in_extraColumn);
    void PrepareRowInfo(uint32_t in_longDataWidth, bool in_splitsWideText);
    void PrepareColumnInfo(uint16_t in_column, uint32_t in_longDataWidth, bool in_splitsWideText);

    bool m_useCompression;
    uint64_t m_maxRowSize;
    uint16_t m_columnCount;
    Support::AutoPtr<DSIResultSetColumns> m_columns;
    std::vector<ColumnProperties> m_colProperties;
    int16_t m_extraColumnIndex;
    bool m_hasExtraColumn;
};

// A row layout with the geometry of the blocks that hold such rows.
class RowBlockProperties : public RowProperties
{
public:
    RowBlockProperties(IColumns* in_columns,
                       IColumn* in_extraColumn,
                       uint32_t in_longDataWidth,
                       uint64_t in_blockSize,
                       bool in_useCompression,
                       bool in_splitsWideText = false);
    RowBlockProperties(const RowBlockProperties& in_other);
    ~RowBlockProperties() override;

    // Checks one plain row read back from swap storage: every null indicator
    // 0 or 1, every stored length within its cell. "InvalidTemporaryTableData"
    // otherwise.
    void Validate(const unsigned char* in_row) const;
    // The same for in_rowCount consecutive rows: every block read back is
    // checked whole, so one pass over its cells decides, and only a damaged
    // block is gone through again row by row to name the faulty cell.
    void ValidateRows(const unsigned char* in_rows, uint32_t in_rowCount) const;

    // The image of in_rowCount consecutive plain rows that a swap device
    // stores: per cell its null indicator, then for a value a variable
    // length's 4 bytes and the value's own bytes only, so that short values
    // in wide cells cost the disk what they hold, not their cell's width.
    void PackRows(const unsigned char* in_rows, uint32_t in_rowCount, std::vector<unsigned char>& out_image) const;
    // The plain rows back from such an image, into in_rowCount rows of
    // io_rows (the rest of each cell zero). "InvalidTemporaryTableData" when
    // the image does not hold exactly that many well-formed rows.
    void UnpackRows(const unsigned char* in_image, size_t in_length, uint32_t in_rowCount,
                    unsigned char* io_rows) const;

    uint64_t GetMaxBlockSize() const { return m_maxBlockSize; }
    uint64_t GetBlockMemory() const { return m_blockMemory; }
    uint32_t GetRowsPerBlock() const { return m_rowsPerBlock; }

private:
    uint64_t m_maxBlockSize;
    uint64_t m_blockMemory;
    uint32_t m_rowsPerBlock;
};

} // namespace DSI
} // namespace Tavro
