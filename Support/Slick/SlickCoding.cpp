// Slick numbers, bit vectors and length vectors.
#include "Support/Slick/SlickCoding.h"

#include <algorithm>
#include <cstring>

#include "SlickBits.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

namespace Tavro
{
namespace Support
{
using SlickImpl::BitLength;
using SlickImpl::StreamBytes;

namespace
{
// Doubles from 8, so 9 gives 16; growing in powers of two keeps repeated small extensions from
// reallocating each time.
size_t GrownCapacity(size_t needed)
{
    size_t capacity = 8;
    while (capacity < needed)
    {
        capacity *= 2;
    }
    return capacity;
}

uint32_t RowBytes(uint32_t rows)
{
    // Widened to 64 bits so that adding 7 cannot wrap for row counts near the 32-bit limit. 9 rows
    // need 2 bytes.
    return static_cast<uint32_t>((static_cast<uint64_t>(rows) + 7) / 8);
}
} // namespace

// Writes 7-bit groups, highest first, with the low bit of a byte set on the last one. 0 and 1 are
// stored as themselves. 300 splits into groups 2 and 44 and becomes bytes 4 and 89. The caller
// provides the room.
uint8_t* slick_num_save(uint8_t* out, uint32_t value)
{
    if (value < 2)
    {
        *out++ = static_cast<uint8_t>(value);
        return out;
    }
    if (value < 128)
    {
        *out++ = static_cast<uint8_t>(2 * value + 1);
        return out;
    }
    const unsigned groups = (BitLength(value) + 6) / 7;
    for (unsigned i = groups; i-- > 0;)
    {
        const unsigned group = (value >> (7 * i)) & 0x7F;
        *out++ = static_cast<uint8_t>((group << 1) | (i == 0 ? 1u : 0u));
    }
    return out;
}

size_t slick_num_size(uint32_t value)
{
    return value < 128 ? 1 : (BitLength(value) + 6) / 7;
}

// Returns the position after the number, or null if the input ends early, runs too long or exceeds
// 32 bits.
const uint8_t* slick_num_load(const uint8_t* in, const uint8_t* end, uint32_t* value)
{
    if (in >= end)
    {
        return nullptr;
    }
    uint64_t acc = *in++;
    // A first byte of 0 has its low bit clear but is the complete number 0, so it must be caught
    // before the loop.
    if (acc < 2)
    {
        *value = static_cast<uint32_t>(acc);
        return in;
    }
    size_t bytes = 1;
    while ((acc & 1) == 0)
    {
        if (in >= end || bytes == SLICK_NUM_MAX_BYTES)
        {
            return nullptr;
        }
        // The end bits of earlier bytes are zero, so multiplying by 128 lines the groups up: 4 *
        // 128 + 89 = 601, and dropping the end bit leaves 300.
        acc = acc * 128 + *in++;
        ++bytes;
    }
    acc >>= 1;
    if (acc > UINT32_MAX)
    {
        return nullptr;
    }
    *value = static_cast<uint32_t>(acc);
    return in;
}

// ---------------------------------------------------------------------------
// Bit vectors

void bitvec_fit_(BITVEC* vector, size_t byteCount)
{
    const size_t capacity = GrownCapacity(byteCount);
    if (capacity > vector->bytes.size())
    {
        vector->bytes.resize(capacity, 0);
    }
}

// Counts whole bytes, so 10 rows read 16 bits; the unused bits of the last byte must be clear.
// Rows beyond the stored bytes count as unmarked.
uint32_t bitvec_count(const BITVEC* vector, uint32_t rows)
{
    const size_t bytes = std::min<size_t>(vector->bytes.size(), RowBytes(rows));
    uint32_t count = 0;
    for (size_t i = 0; i < bytes; ++i)
    {
        count += static_cast<uint32_t>(__builtin_popcount(vector->bytes[i]));
    }
    return count;
}

size_t bitvec_save_bound(uint32_t rows)
{
    return SLICK_NUM_MAX_BYTES + RowBytes(rows);
}

uint8_t* bitvec_save(const BITVEC* vector, uint8_t* out, uint32_t rows)
{
    size_t used = std::min<size_t>(vector->bytes.size(), RowBytes(rows));
    // Trailing zero bytes are dropped, and bitvec_load puts them back. An empty or all-zero vector
    // takes just the byte for the number 0.
    while (used > 0 && vector->bytes[used - 1] == 0)
    {
        --used;
    }
    out = slick_num_save(out, static_cast<uint32_t>(used));
    if (used > 0)
    {
        std::memcpy(out, vector->bytes.data(), used);
    }
    return out + used;
}

const uint8_t* bitvec_load(BITVEC* vector, const uint8_t* in, const uint8_t* end, uint32_t rows)
{
    const uint32_t needed = RowBytes(rows);
    uint32_t stored = 0;
    in = slick_num_load(in, end, &stored);
    if (in == nullptr || stored > needed || stored > static_cast<size_t>(end - in))
    {
        TAVRO_TRACE(1, "bit vector of %u bytes for %u rows", stored, rows);
        return nullptr;
    }
    // A set bit past the last row would count a row that does not exist.
    if (stored == needed && rows % 8 != 0 && (in[stored - 1] >> (rows % 8)) != 0)
    {
        TAVRO_TRACE(1, "bit vector marks rows past %u", rows);
        return nullptr;
    }
    // The vector is touched only after all checks, so a refused input leaves it unchanged.
    if (vector->bytes.size() < needed)
    {
        bitvec_fit_(vector, needed);
    }
    if (stored > 0)
    {
        std::memcpy(vector->bytes.data(), in, stored);
    }
    // Clears what an earlier use left between the stored bytes and the last row. Bytes past needed
    // keep their old contents.
    std::fill(vector->bytes.begin() + stored, vector->bytes.begin() + needed, uint8_t{0});
    return in + stored;
}

// ---------------------------------------------------------------------------
// Length vectors

void ulenvec_fit(ULENVEC* vector, size_t count)
{
    if (count > vector->values.size())
    {
        vector->values.resize(GrownCapacity(count));
    }
}

// Does not grow the vector; ulenvec_fit must have made room first.
void ulenvec_put(ULENVEC* vector, uint32_t value)
{
    TAVRO_ASSERT(vector->count < vector->values.size());
    vector->values[vector->count++] = value;
}

namespace
{
// The vector must not be empty, since both results are dereferenced; callers handle a count of 0
// beforehand.
void MinMax(const ULENVEC* vector, uint32_t* minimum, uint32_t* maximum)
{
    const auto range = std::minmax_element(vector->values.begin(),
                                           vector->values.begin() + vector->count);
    *minimum = *range.first;
    *maximum = *range.second;
}
} // namespace

// Must stay in step with ulenvec_save. For 5, 7, 12 the minimum is 5 and the largest difference 7
// needs 3 bits: one byte each for count, minimum and width, plus 9 bits in 2 bytes, gives 5.
size_t ulenvec_save_size(const ULENVEC* vector)
{
    if (vector->count == 0)
    {
        return 1;
    }
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    MinMax(vector, &minimum, &maximum);
    const unsigned width = BitLength(maximum - minimum);
    return slick_num_size(vector->count) + slick_num_size(minimum) + 1 +
           StreamBytes(static_cast<uint64_t>(vector->count) * width);
}

uint8_t* ulenvec_save(const ULENVEC* vector, uint8_t* out)
{
    out = slick_num_save(out, vector->count);
    if (vector->count == 0)
    {
        return out;
    }
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    MinMax(vector, &minimum, &maximum);
    out = slick_num_save(out, minimum);
    const unsigned width = BitLength(maximum - minimum);
    *out++ = static_cast<uint8_t>(width);
    // All values equal the minimum, so no stream follows.
    if (width == 0)
    {
        return out;
    }
    SlickImpl::BitWriter writer(out);
    for (uint32_t i = 0; i < vector->count; ++i)
    {
        writer.Put(vector->values[i] - minimum, width);
    }
    return writer.Finish();
}

const uint8_t* ulenvec_load(ULENVEC* vector, const uint8_t* in, const uint8_t* end, uint32_t maxCount)
{
    uint32_t count = 0;
    uint32_t minimum = 0;
    in = slick_num_load(in, end, &count);
    if (in == nullptr || count == 0 || count > maxCount)
    {
        TAVRO_TRACE(1, "length vector count %u (at most %u)", count, maxCount);
        return nullptr;
    }
    in = slick_num_load(in, end, &minimum);
    if (in == nullptr || in >= end)
    {
        return nullptr;
    }
    const unsigned width = *in++;
    // The width is a single byte here, so the 64-bit product cannot overflow even before the width
    // is checked.
    const uint64_t streamBytes = StreamBytes(static_cast<uint64_t>(count) * width);
    if (width > 32 || streamBytes > static_cast<uint64_t>(end - in))
    {
        TAVRO_TRACE(1, "length vector width %u, %llu bytes", width,
                    static_cast<unsigned long long>(streamBytes));
        return nullptr;
    }
    ulenvec_fit(vector, count);
    vector->count = count;
    if (width == 0)
    {
        std::fill(vector->values.begin(), vector->values.begin() + count, minimum);
        return in;
    }
    SlickImpl::BitReader reader(in, in + streamBytes);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The sum is formed in 64 bits, so a minimum plus difference beyond 32 bits is noticed
        // instead of wrapping. On that failure count and some values are already overwritten.
        const uint64_t value = minimum + reader.Get(width);
        if (value > UINT32_MAX)
        {
            return nullptr;
        }
        vector->values[i] = static_cast<uint32_t>(value);
    }
    // Advances by the computed size because the reader may have loaded bytes ahead of the bits it
    // used.
    return in + streamBytes;
}

void ulenvec_dump(const ULENVEC* vector, FILE* file)
{
    FILE* out = file != nullptr ? file : stderr;
    const bool wrap = vector->count > 16;
    std::fprintf(out, "\t[%u of %u] {", vector->count, static_cast<unsigned>(vector->values.size()));
    for (uint32_t i = 0; i < vector->count; ++i)
    {
        if (wrap && i % 16 == 1)
        {
            std::fputs("\n\t", out);
        }
        std::fprintf(out, " %u", vector->values[i]);
    }
    std::fputs(wrap ? "\n\t" : " ", out);
    std::fputs("}\n", out);
}

} // namespace Support
} // namespace Tavro
