#pragma once

#include "DSI/TemporaryTable/RowProperties.h"
#include "Support/Slick/Slick.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {

class RowBlockProperties;

// A run of consecutive rows of a temporary table: the unit the swap manager
// keeps in memory, writes to a swap device and reads back. Its mode comes
// from the shared properties:
//
// - Plain: the rows sit in one zero-filled data block in the layout of the
//   properties; that block is what goes to the swap device and back.
// - Compressed: every cell goes straight into a column encoder; to swap the
//   block out it is serialized, to read it the bytes are decoded and cells are
//   found through a table of their addresses. The encoder passes from a block
//   to the next one being filled, which derives its row capacity from the
//   memory the encoder needed.
//
// Used by one thread at a time.
class RowBlock
{
public:
    // The properties must outlive the block.
    explicit RowBlock(const RowBlockProperties& in_properties);
    ~RowBlock();

    RowBlock(const RowBlock&) = delete;
    RowBlock& operator=(const RowBlock&) = delete;

    // Inline: asked on every cell read.
    bool IsReadable() const { return !IsCompressed() || nullptr != m_deslick; }
    bool IsWritable() const;
    bool IsFlushed() const { return m_isFlushed; }
    // The owner marks a block whose bytes are safely on the swap device: its
    // serialized bytes are then dropped once decoded.
    void SetFlushed(bool in_isFlushed) { m_isFlushed = in_isFlushed; }

    void PrepareWrite();
    // Starts the next row; false once the block is full (and from then on).
    bool AppendRow();
    // The block takes no further rows: AppendRow fails from now on.
    void CloseForAppend() { m_canAppend = false; }
    // The current row's cell from a value holder (NULL when it holds NULL).
    void WriteData(uint16_t in_column, Support::SqlData* in_data);
    // The current row's cell from raw bytes; null writes NULL. A column is
    // written at most once per row; columns not written are NULL.
    void WriteData(uint16_t in_column, const void* in_value, uint32_t in_length);
    // Copies row in_row (table-wide number) of another block of the same
    // mode into the current row.
    void WriteRow(const RowBlock& in_other, uint64_t in_row);

    // Compressed mode: produces the serialized bytes. Plain mode: nothing.
    void Serialize();
    // Takes over the other block's encoder and derives this block's capacity.
    void TransferSlick(RowBlock& io_other);

    // The bytes for the swap device. Compressed mode: a positive length first
    // sizes the buffer to read a block in, a negative one leaves it to write
    // the block out. Plain mode: the data block. The length is set to the
    // buffer's size.
    unsigned char* GetBuffer(int64_t& io_length);
    // The block's first table row and its rows, after its bytes were read in
    // or when a new block starts there; plain rows are validated.
    void Update(uint64_t in_startRow, uint32_t in_rowCount);
    void Validate() const;

    void PrepareRead();
    // Copies (or attaches) one cell into the holder; true when cut short.
    // Inline: a scan reads every cell through it.
    bool RetrieveData(uint64_t in_row,
                      uint16_t in_column,
                      Support::SqlData* io_data,
                      int64_t in_offset,
                      int64_t in_maxSize)
    {
        if (nullptr == io_data || !HasRow(in_row))
        {
            ThrowInvalidArgument();
        }
        // Before the cell table is indexed with it.
        CheckColumn(in_column);
        uint32_t length = 0;
        const unsigned char* value = GetCellBuffer(length, in_column, in_row);
        return m_properties->WriteSqlData(in_column, value, length, io_data, in_offset, in_maxSize);
    }
    // The cell's value (null for NULL, length 0); the row must lie in the
    // block. Inline in plain mode: sorts and merges read cells many times per
    // row.
    const unsigned char* GetCellBuffer(uint32_t& out_length, uint16_t in_column, uint64_t in_row) const
    {
        if (IsCompressed())
        {
            return GetCompressedCellBuffer(out_length, in_column, in_row);
        }
        const uint64_t row = in_row - m_startRowNum;
        // Reading the columns of one row computes its offset once. The read
        // offset is kept apart from the row being written, so that reading
        // between the cells of a row never redirects the next write.
        if (static_cast<int64_t>(row) != m_cachedRowIndex)
        {
            m_cachedRowOffset = row * m_properties->GetMaxRowSize();
            m_cachedRowIndex = static_cast<int64_t>(row);
        }
        return m_properties->RetrieveData(in_column, m_dataBlock.get() + m_cachedRowOffset, out_length);
    }
    // Plain mode: the row's bytes in the layout of the properties; null in
    // compressed mode. The row must lie in the block.
    const unsigned char* GetPlainRow(uint64_t in_row) const
    {
        if (IsCompressed())
        {
            return nullptr;
        }
        TAVRO_ASSERT(HasRow(in_row));
        return m_dataBlock.get() + (in_row - m_startRowNum) * m_properties->GetMaxRowSize();
    }
    // "SwapInvalidColumnNum" for a column outside the layout.
    void CheckColumn(uint16_t in_column) const { m_properties->CheckColumn(in_column); }
    // Asks the processor to load the row (plain mode; nothing otherwise), for
    // a reader that knows which row it reads next.
    void PrefetchRow(uint64_t in_row) const
    {
        if (!IsCompressed() && HasRow(in_row))
        {
            __builtin_prefetch(m_dataBlock.get() + (in_row - m_startRowNum) * m_properties->GetMaxRowSize());
        }
    }
    // Empties the block for reuse (a compressed block must have passed its
    // encoder on).
    void Reset();

    const RowBlockProperties& GetProperties() const { return *m_properties; }
    // Hands an empty block to another owner with a layout of the same column
    // count and block size.
    void SetProperties(const RowBlockProperties& in_properties);
    uint64_t GetStartRowNum() const { return m_startRowNum; }
    uint32_t GetNumRows() const { return m_numRows; }
    // Whether the table-wide row lies in the block.
    bool HasRow(uint64_t in_row) const { return in_row >= m_startRowNum && in_row - m_startRowNum < m_numRows; }

    // The block's row numbers (start row + i) in the comparator's order, by
    // an unstable sort over a copy of it: rows that compare equal come out
    // in any order. The rows themselves never move.
    template <typename Comparator>
    void SortRows(Comparator in_comparator, std::vector<uint64_t>& out_order) const
    {
        out_order.resize(m_numRows);
        std::iota(out_order.begin(), out_order.end(), m_startRowNum);
        std::sort(out_order.begin(), out_order.end(), in_comparator);
    }
    uint32_t GetWritableRows() const { return m_writableRows; }

private:
    bool IsCompressed() const { return m_properties->UsesCompression(); }
    [[noreturn]] static void ThrowInvalidArgument();
    const unsigned char* GetCompressedCellBuffer(uint32_t& out_length, uint16_t in_column, uint64_t in_row) const;
    void InitSlickColTypes();
    void PutNullsForUnwrittenColumns();
    void AllocateDataBlock();
    void Decode();

    const RowBlockProperties* m_properties;
    uint32_t m_writableRows;
    bool m_isFlushed;
    std::vector<bool> m_columnWritten;
    std::vector<Support::val_s> m_slickDataMap;
    std::vector<unsigned char> m_compSlickData;
    Support::EnslickPtr m_enslick;
    Support::DeslickPtr m_deslick;
    std::unique_ptr<unsigned char[]> m_dataBlock;
    std::vector<Support::COLTYPE> m_slickColTypes;
    uint64_t m_startRowNum;
    uint32_t m_numRows;
    // Plain mode: the row being written, and the row last read.
    uint64_t m_currentRowOffset;
    mutable uint64_t m_cachedRowOffset;
    mutable int64_t m_cachedRowIndex;
    bool m_canAppend;
};

} // namespace DSI
} // namespace Tavro
