// MurmurHash3_x64_128 as published by Austin Appleby (public domain), reduced
// to the first half of the digest.

#include "Support/MurmurHashUtility.h"

#include <cstring>

namespace Tavro {
namespace Support {

namespace {

// The multipliers, rotations and their order define the digest; changing one changes the hash
// values.
constexpr uint64_t C1 = 0x87c37b91114253d5ULL;
constexpr uint64_t C2 = 0x4cf5ad432745937fULL;

// in_bits must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined for
// a 64-bit value.
inline uint64_t RotateLeft(uint64_t in_value, int in_bits)
{
    return (in_value << in_bits) | (in_value >> (64 - in_bits));
}

// Little-endian 64-bit read at any alignment.
inline uint64_t ReadBlock(const unsigned char* in_bytes)
{
    uint64_t value;
    std::memcpy(&value, in_bytes, sizeof(value));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // Swapped so that both byte orders produce the same hash.
    value = __builtin_bswap64(value);
#endif
    return value;
}

inline uint64_t MixK1(uint64_t in_k1)
{
    in_k1 *= C1;
    in_k1 = RotateLeft(in_k1, 31);
    return in_k1 * C2;
}

inline uint64_t MixK2(uint64_t in_k2)
{
    in_k2 *= C2;
    in_k2 = RotateLeft(in_k2, 33);
    return in_k2 * C1;
}

inline uint64_t Finalize(uint64_t in_h)
{
    in_h ^= in_h >> 33;
    in_h *= 0xff51afd7ed558ccdULL;
    in_h ^= in_h >> 33;
    in_h *= 0xc4ceb9fe1a85ec53ULL;
    in_h ^= in_h >> 33;
    return in_h;
}

// The tail's bytes, the one at in_from first, as a little-endian number.
inline uint64_t TailWord(const unsigned char* in_tail, unsigned int in_from, unsigned int in_to)
{
    uint64_t word = 0;
    // Walks from the last byte down, so bytes 01 02 03 give 0x030201. The range may span at most 8
    // bytes, or the first ones are shifted out.
    for (unsigned int i = in_to; i > in_from; --i)
    {
        word = (word << 8) | in_tail[i - 1];
    }
    return word;
}

} // namespace

uint64_t MurmurHashUtility::Hash(const unsigned char* in_data, unsigned int in_length, unsigned int in_seed) noexcept
{
    if (nullptr == in_data)
    {
        // Null data yields the bare seed, without finalization and whatever the length.
        return in_seed;
    }

    uint64_t h1 = in_seed;
    uint64_t h2 = in_seed;

    const unsigned int blockCount = in_length / 16;
    for (unsigned int i = 0; i < blockCount; ++i)
    {
        const unsigned char* block = in_data + 16 * static_cast<size_t>(i);
        h1 ^= MixK1(ReadBlock(block));
        h1 = RotateLeft(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52dce729;

        h2 ^= MixK2(ReadBlock(block + 8));
        h2 = RotateLeft(h2, 31);
        // Uses the h1 just updated above, so the two halves cannot be computed independently or
        // reordered.
        h2 += h1;
        h2 = h2 * 5 + 0x38495ab5;
    }

    const unsigned char* tail = in_data + 16 * static_cast<size_t>(blockCount);
    const unsigned int tailLength = in_length & 15;
    // With a length of 29 there is one block and a tail of 13: bytes 8 to 12 go into h2, bytes 0
    // to 7 into h1.
    if (tailLength > 8)
    {
        h2 ^= MixK2(TailWord(tail, 8, tailLength));
    }
    if (tailLength > 0)
    {
        h1 ^= MixK1(TailWord(tail, 0, tailLength < 8 ? tailLength : 8));
    }

    h1 ^= in_length;
    h2 ^= in_length;
    h1 += h2;
    h2 += h1;
    h1 = Finalize(h1);
    h2 = Finalize(h2);
    h1 += h2;
    // h2 is dropped here but has already been added into h1.
    return h1;
}

} // namespace Support
} // namespace Tavro
