// The small coders the column compressor is built from: Slick numbers (a
// variable-length unsigned integer), bit vectors (NULL marks), length vectors
// (a minimum plus fixed-width offsets) and a canonical Huffman coder for byte
// strings. Writers write into buffers the caller sized; readers take the end
// of the readable bytes and answer null for corrupt input, never reading past
// that end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Tavro
{
namespace Support
{
// Longest Huffman code the coder makes and the decoder accepts.
constexpr unsigned MaxCodeLen = 17;

// Longest Slick number: 32 bits in 7-bit groups.
constexpr size_t SLICK_NUM_MAX_BYTES = 5;

// Writes v and answers the position after it.
uint8_t* slick_num_save(uint8_t* out, uint32_t value);

// Reads one number; null when it runs past end or does not fit 32 bits.
const uint8_t* slick_num_load(const uint8_t* in, const uint8_t* end, uint32_t* value);

// Bytes slick_num_save writes for the value.
size_t slick_num_size(uint32_t value);

// One bit per row, row r in bit r % 8 of byte r / 8. The vector's size is the
// capacity.
struct BITVEC
{
    std::vector<uint8_t> bytes;
};

// Grows to the smallest power of two that is at least byteCount and 8.
void bitvec_fit_(BITVEC* vector, size_t byteCount);

inline void bitvec_set(BITVEC* vector, uint32_t row)
{
    const size_t byte = row / 8;
    if (byte >= vector->bytes.size())
    {
        bitvec_fit_(vector, byte + 1);
    }
    vector->bytes[byte] = static_cast<uint8_t>(vector->bytes[byte] | (1u << (row % 8)));
}

inline bool bitvec_get(const BITVEC* vector, uint32_t row)
{
    const size_t byte = row / 8;
    return byte < vector->bytes.size() && ((vector->bytes[byte] >> (row % 8)) & 1u) != 0;
}

// Set bits in the first min(capacity, ceil(rows / 8)) bytes.
uint32_t bitvec_count(const BITVEC* vector, uint32_t rows);

// Bytes bitvec_save writes at most for the row count.
size_t bitvec_save_bound(uint32_t rows);

uint8_t* bitvec_save(const BITVEC* vector, uint8_t* out, uint32_t rows);

// Null when the stored bytes exceed ceil(rows / 8), when a bit beyond the last
// row is set, or when the input ends early.
const uint8_t* bitvec_load(BITVEC* vector, const uint8_t* in, const uint8_t* end, uint32_t rows);

// Unsigned 32-bit values; the vector's size is the capacity, count the values
// in use.
struct ULENVEC
{
    std::vector<uint32_t> values;
    uint32_t count = 0;
};

// Grows to the smallest power of two that is at least count and 8.
void ulenvec_fit(ULENVEC* vector, size_t count);

// Appends; the caller has made room (ulenvec_fit). Appending past the
// capacity is a programming error.
void ulenvec_put(ULENVEC* vector, uint32_t value);

// Bytes ulenvec_save writes for the vector.
size_t ulenvec_save_size(const ULENVEC* vector);

uint8_t* ulenvec_save(const ULENVEC* vector, uint8_t* out);

// Null for a count of 0, a count above maxCount, a width above 32, or input
// that ends early.
const uint8_t* ulenvec_load(ULENVEC* vector, const uint8_t* in, const uint8_t* end,
                            uint32_t maxCount);

// Debug print of the values (standard error when file is null).
void ulenvec_dump(const ULENVEC* vector, FILE* file);

// Huffman codes inputLength (> 0) bytes into out, which holds at least
// max(inputLength, 5) bytes. Answers the position after the coded form, or
// out + inputLength when coding does not pay by the huffiness percentage (the
// input is then to be stored unchanged).
uint8_t* enhuff(uint8_t* out, const uint8_t* in, size_t inputLength, int huffiness);

// Decodes exactly outputLength bytes into out. Answers the position after the
// last input byte that held a used bit, or null for corrupt input.
const uint8_t* dehuff(uint8_t* out, const uint8_t* in, const uint8_t* end, size_t outputLength);

} // namespace Support
} // namespace Tavro
