// Slick, the column compressor of row blocks. A compressed row block hands
// every cell to an encoder as it is written, serializes the encoder into one
// byte string when the block is swapped out, and later loads that string into
// a decoder, which gives back the address and length of every cell.
//
// Serialized block: the row count n (a Slick number; the block ends there when
// it is 0), then one record per column: marker (column type XOR 0xE0), flags
// (bit 0 NULL rows, bit 1 values, bit 2 references, bit 3 common prefix,
// bit 4 Huffman-coded value bytes), the NULL marks when the column has both
// NULL rows and values, and the part of its type: numbers as per-value bit
// lengths plus their significant bits, doubles as short decimal patterns,
// byte strings as references, prefix, lengths and value bytes. The string is
// read only by the build that wrote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace Tavro
{
namespace Support
{
// Column types: the width of a value and the kind of coding it gets.
enum COLTYPE : int
{
    ETC = 0, // byte string of any length
    I08 = 1,
    I16 = 2,
    I32 = 3,
    I64 = 4,
    DBL = 5, // 64-bit binary floating point
    U08 = 6,
    U16 = 7,
    U32 = 8,
    U64 = 9,
    FLT = 10 // 32-bit binary floating point, coded as its bit pattern
};

constexpr int SLICK_TYPE_COUNT = 11;

// The only format version.
constexpr int slick_version = 0;

// Names, value widths (the length of a decoded cell; 0 for ETC), slot sizes in
// the encoder's value area and the decoder's value array, and the offset of
// the value within its slot (0: the host is little-endian).
extern const char* const slick_type_names[SLICK_TYPE_COUNT];
extern const uint8_t slick_type_width[SLICK_TYPE_COUNT];
extern const uint8_t slick_type_store[SLICK_TYPE_COUNT];
extern const uint8_t slick_type_offset[SLICK_TYPE_COUNT];

// A byte-string value must be shorter than this; the value is also the
// encoder's "no prefix known yet".
constexpr uint32_t PREFIX_INIT = 999999999;

// One cell: a negative length (-1) is NULL; length 0 with a non-null address
// is an empty value.
struct val_s
{
    const void* data;
    int64_t leng;
};

struct ENSLICK;
struct DESLICK;

// An encoder for the columns, or null (traced) for a version above
// slick_version or a type outside the enumeration. A negative version means
// slick_version.
ENSLICK* enslick_create(unsigned columnCount, const COLTYPE* types, int version);

// Appends one cell to the column: length -1 is NULL; numbers read the type's
// width from value. Exactly one cell per column per row.
void enslick_putval(ENSLICK* encoder, unsigned column, const void* value, int64_t length);

// Upper bound of the bytes enslick_save writes.
size_t enslick_size(const ENSLICK* encoder);

// Writes the block into out (at least enslick_size bytes) and resets the
// encoder for the next block. Answers the bytes written, or -1 when the
// columns hold different row counts.
int64_t enslick_save(ENSLICK* encoder, void* out);

// Estimate of the memory the encoder holds.
size_t enslick_mem(const ENSLICK* encoder);

// Debug print (standard error when file is null).
void enslick_dump(const ENSLICK* encoder, FILE* file);

void enslick_destroy(ENSLICK* encoder);

// A decoder for blocks of these columns, or null (traced) as for the encoder.
DESLICK* deslick_create(unsigned columnCount, const COLTYPE* types, int version);

// Loads a serialized block: 0 on success, 1 when the bytes are not a block of
// these columns, declare more than rowLimit rows, or more than valueByteLimit
// bytes of byte strings in one column. Never reads outside the given bytes. A
// failed load leaves nothing to map. The limits bound what a corrupt block can
// make the decoder allocate: a short block may legitimately stand for many
// rows or many repeated bytes.
int deslick_load(DESLICK* decoder, const void* bytes, size_t length, uint32_t rowLimit = UINT32_MAX,
                 uint64_t valueByteLimit = UINT32_MAX);

// Rows of the loaded block (0 when none is loaded).
uint32_t deslick_rows(const DESLICK* decoder);

// Fills columns x rows cells, entry column * rows + row. The addresses stay
// valid until the decoder loads again or is destroyed.
void deslick_map(DESLICK* decoder, val_s* cells);

void deslick_destroy(DESLICK* decoder);

struct EnslickDeleter
{
    void operator()(ENSLICK* encoder) const
    {
        enslick_destroy(encoder);
    }
};

struct DeslickDeleter
{
    void operator()(DESLICK* decoder) const
    {
        deslick_destroy(decoder);
    }
};

using EnslickPtr = std::unique_ptr<ENSLICK, EnslickDeleter>;
using DeslickPtr = std::unique_ptr<DESLICK, DeslickDeleter>;

} // namespace Support
} // namespace Tavro
