// A block of rows of a fixed number of columns: one packed byte area plus one
// small entry per cell, savable to and restorable from a flat byte image (the
// SQL engine swaps its memory blocks out this way). Values are opaque bytes;
// a negative length marks a value without bytes (the engine's NULL is -1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro
{
// A value handed in: data is required when leng is 1 or more.
struct Val
{
    int32_t leng;
    const void* data;
};

class RowStore
{
public:
    // One cell: the value's first byte in the data area and its length as
    // given (0 or negative: no bytes).
    struct _Val
    {
        int32_t pos;
        int32_t leng;
    };

    // aligned[i] (1, 2, 4 or 8) aligns the value bytes of column i; columns
    // past the vector, and trailing 1s, are not aligned. Broken arguments
    // abort through the tools assertion.
    RowStore(uint32_t colCount, const std::vector<char>& aligned);

    // Stores the value in cell (col, row). A value no longer than the cell's
    // current one overwrites it in place; a longer one goes to the end of the
    // data area and the old bytes stay there unowned.
    void Put(const Val& val, uint32_t col, uint32_t row);

    // Room for this many entries and data bytes, so that appending up to
    // them does not reallocate.
    void Reserve(size_t entryCount, size_t dataBytes);

    // No cells and no data, the capacity kept for the next fill.
    void Clear();

    // Bytes Save will write: 8 + 8 * entries + data bytes.
    size_t SaveSize() const;

    // Writes the image (entry count, entries, data size, data, all in the
    // machine's byte order) to out, which must hold SaveSize() bytes.
    // Returns the image size.
    size_t Save(void* out) const;

    // Replaces entries and data by those of an image written by a store
    // built like this one. Returns the bytes read. An image longer than len,
    // or one whose entries point outside its data, aborts.
    size_t Load(const void* in, size_t len);

    // Readers: the cell (col, row) is Entries()[row * ColCount() + col].
    uint32_t ColCount() const { return _colCount; }
    const std::vector<uint8_t>& Alignments() const { return m_aligned; }
    const std::vector<_Val>& Entries() const { return m_entries; }
    const std::vector<char>& Data() const { return m_data; }

    // The cell's entry, or null when nothing was ever put at or beyond it.
    const _Val* Entry(uint32_t col, uint32_t row) const;

    // The value's first byte, or null for a cell without bytes.
    const char* Bytes(const _Val& entry) const;

private:
    size_t CellIndex(uint32_t col, uint32_t row) const;
    int32_t AppendPosition(uint32_t col) const;

    uint32_t _colCount;
    std::vector<uint8_t> m_aligned;
    std::vector<_Val> m_entries;
    std::vector<char> m_data;
};
} // namespace Tavro
