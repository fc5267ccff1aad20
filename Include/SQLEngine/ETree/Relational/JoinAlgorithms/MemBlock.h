#pragma once

#include "Support/AutoPtr.h"
#include "Support/Tavro.h"
#include "Tools/RowStore.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace SQLEngine {

// A block of rows in memory under a memory limit, saved to and loaded from
// one byte image (the unit a join spills). Values are packed one after the
// other without alignment; a cell is {offset, length} with length -1 for
// NULL. The image: N (unsigned 32-bit, cells), N entries of 8 bytes, D
// (unsigned 32-bit, data bytes), the data, all in host byte order. It does
// not carry the column count: an image is loaded into a block of the same
// count.
class MemBlock
{
public:
    // The memory the row store itself is counted with, beside its
    // allocations.
    static constexpr uint64_t ROW_STORE_OVERHEAD = 80;
    static constexpr int32_t NULL_LENGTH = -1;

    // No row store when in_columnCount is 0. The limit starts at 0.
    MemBlock(uint16_t in_columnCount, uint64_t in_maxRowSize);
    virtual ~MemBlock();

    MemBlock(const MemBlock&) = delete;
    MemBlock& operator=(const MemBlock&) = delete;

    // A new empty row store: the capacity is released.
    virtual void Reset();
    // Room for the largest row under the limit, measured by the image size
    // or by the memory used.
    virtual bool CanAppendRow(bool in_bySize);
    // A piece of the cell from in_offset, at most in_maxSize bytes (-1: the
    // rest); true when more of the value follows.
    virtual bool RetrieveData(uint16_t in_column, uint32_t in_row, Support::SqlData* io_value, int64_t in_offset,
                              int64_t in_maxSize);
    // Appends the next cell (columns of a row in order).
    virtual void WriteData(Support::SqlData* in_value);
    // The same with raw bytes; length -1 stores NULL.
    virtual void WriteData(const unsigned char* in_bytes, int32_t in_length);
    // Overwrites a stored value of the same length in place.
    virtual void UpdateColumn(const unsigned char* in_bytes, int32_t in_length, uint32_t in_column, uint32_t in_row);
    // Replaces the contents by the image, which must take exactly in_length
    // bytes (otherwise the invalid-operation error). Returns in_length.
    virtual uint32_t Load(const unsigned char* in_image, uint32_t in_length);
    // Writes the image (GetSize() bytes); returns its size.
    virtual uint32_t Save(unsigned char* out_buffer);
    // 8 + 8 N + D.
    virtual uint32_t GetSize();
    // Data room of the limit and entries of in_rows rows.
    virtual void Reserve(uint32_t in_rows);
    // No rows; the capacity is kept for the next fill.
    virtual void Clear();
    virtual uint32_t GetNumRows();
    virtual uint16_t GetNumCols();
    // The bytes of the row's values, NULL counting 0.
    virtual uint64_t GetRowSize(uint32_t in_row);
    // Room for one row.
    virtual uint64_t GetRequiredMemory();
    virtual void IncreaseMemLimit(uint64_t in_bytes);
    // The limit falls to the memory used (never rises); returns what the
    // block gives back.
    virtual uint64_t ReduceMemoryUsage();
    // The limit falls to 0.
    virtual void RecycleMemory();
    // The capacities of the row store's entries, data and alignments plus
    // the row store itself.
    virtual uint64_t GetMemUsage();

    uint64_t GetMemLimit() const { return m_memLimit; }

    // The stored bytes of a cell where they lie (unaligned: read them with
    // memcpy) and their length, -1 and null for NULL; valid until the block
    // changes. A cell never written is an internal assertion. Inline: a
    // hash join reads a key of every row it holds this way.
    const unsigned char* GetCell(uint16_t in_column, uint32_t in_row, int32_t& out_length)
    {
        const RowStore& store = Store();
        const size_t index = static_cast<size_t>(in_row) * store.ColCount() + in_column;
        TAVRO_ASSERT((in_column < store.ColCount()) && (index < store.Entries().size()));
        const RowStore::_Val& entry = store.Entries()[index];
        out_length = entry.leng;
        if (entry.leng <= 0)
        {
            // An empty value still has an address; NULL has none.
            return (NULL_LENGTH == entry.leng) ? nullptr : &s_emptyValue;
        }
        return reinterpret_cast<const unsigned char*>(store.Data().data() + entry.pos);
    }

protected:
    uint64_t m_memLimit;
    uint64_t m_maxRowSize;

private:
    RowStore& Store()
    {
        TAVRO_ASSERT(!m_rowStore.IsNull());
        return *m_rowStore;
    }

    static const unsigned char s_emptyValue;

    Support::AutoPtr<RowStore> m_rowStore;
};

// The row counter of an input of which no column is needed: values are
// counted, nothing is stored. An input without columns counts one value per
// row.
class DummyMemBlock : public MemBlock
{
public:
    explicit DummyMemBlock(uint16_t in_numCols);
    ~DummyMemBlock() override;

    void Reset() override;
    void Clear() override;
    bool CanAppendRow(bool) override { return true; }
    bool CanAppendRow() { return true; }
    // The invalid-operation error: nothing is stored.
    bool RetrieveData(uint16_t in_column, uint32_t in_row, Support::SqlData* io_value, int64_t in_offset,
                      int64_t in_maxSize) override;
    void WriteData(Support::SqlData* in_value) override;
    // A half-written row raises the invalid-operation error.
    uint32_t GetNumRows() override;
    uint64_t GetRequiredMemory() override { return 0; }
    uint64_t GetMemUsage() override { return 0; }

private:
    uint16_t m_numCols;
    uint32_t m_numValues;
};

// The blocks from in_first up to in_last, each once.
class MemBlockIterator
{
public:
    using Position = std::vector<MemBlock*>::const_iterator;

    // in_last before in_first raises the invalid-argument error.
    MemBlockIterator(Position in_first, Position in_last);

    bool HasNext() const { return m_current != m_end; }
    MemBlock* Next() { return *m_current++; }

private:
    Position m_current;
    Position m_end;
};

} // namespace SQLEngine
} // namespace Tavro
