// CityHash32 as published in CityHash 1.1 (32-bit variant, no seed). The
// row-block compressor hashes values with it, so its results must stay
// bit-identical to the published function on every platform.
#include <cstring>

#include "Tools/tools.h"

namespace
{
constexpr uint32_t c1 = 0xcc9e2d51;
constexpr uint32_t c2 = 0x1b873593;

// Little-endian load, as the published function reads on x86.
inline uint32_t Fetch32(const char* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap32(value);
#endif
    return value;
}

// Rotates right. A zero shift is handled apart because shifting a 32-bit value left by 32 is
// undefined.
inline uint32_t Rotate32(uint32_t value, int shift)
{
    return shift == 0 ? value : ((value >> shift) | (value << (32 - shift)));
}

// Final avalanche of MurmurHash3.
inline uint32_t fmix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

// Folds one input word a into the running state h. Products and sums wrap modulo 2^32, which the
// result depends on.
inline uint32_t Mur(uint32_t a, uint32_t h)
{
    a *= c1;
    a = Rotate32(a, 17);
    a *= c2;
    h ^= a;
    h = Rotate32(h, 19);
    return h * 5 + 0xe6546b64;
}

uint32_t Hash32Len0to4(const char* s, size_t len)
{
    uint32_t b = 0;
    uint32_t c = 9;
    for (size_t i = 0; i < len; i++) {
        // The published function widens each byte as a signed char.
        const signed char v = static_cast<signed char>(s[i]);
        // The cast back sign-extends: a byte of 0xFF adds 0xFFFFFFFF, not 255. For an empty input
        // the loop is skipped, so b stays 0 and c stays 9.
        b = b * c1 + static_cast<uint32_t>(v);
        c ^= b;
    }
    return fmix(Mur(b, Mur(static_cast<uint32_t>(len), c)));
}

uint32_t Hash32Len5to12(const char* s, size_t len)
{
    uint32_t a = static_cast<uint32_t>(len);
    uint32_t b = a * 5;
    uint32_t c = 9;
    const uint32_t d = b;
    a += Fetch32(s);
    b += Fetch32(s + len - 4);
    // The offset is 0 for lengths 5 to 7 and 4 for 8 to 12, so this load ends inside the input.
    // The three loads may overlap, yet together they cover every byte.
    c += Fetch32(s + ((len >> 1) & 4));
    return fmix(Mur(c, Mur(b, Mur(a, d))));
}

uint32_t Hash32Len13to24(const char* s, size_t len)
{
    // At length 24 the six loads cover each byte once, this one taking bytes 8 to 11. At 13 it
    // starts at byte 2 and the loads overlap.
    const uint32_t a = Fetch32(s - 4 + (len >> 1));
    const uint32_t b = Fetch32(s + 4);
    const uint32_t c = Fetch32(s + len - 8);
    const uint32_t d = Fetch32(s + (len >> 1));
    const uint32_t e = Fetch32(s);
    const uint32_t f = Fetch32(s + len - 4);
    const uint32_t h = static_cast<uint32_t>(len);
    return fmix(Mur(f, Mur(e, Mur(d, Mur(c, Mur(b, Mur(a, h)))))));
}

inline uint32_t Scramble(const char* p)
{
    return Rotate32(Fetch32(p) * c1, 17) * c2;
}

inline uint32_t MixRound(uint32_t h, uint32_t a, int shift)
{
    h ^= a;
    h = Rotate32(h, shift);
    return h * 5 + 0xe6546b64;
}

// Needs at least 25 bytes. The last 20 are mixed in first, while s still points at the start; the
// loop then moves s.
uint32_t Hash32Len25Plus(const char* s, size_t len)
{
    uint32_t h = static_cast<uint32_t>(len);
    uint32_t g = c1 * h;
    uint32_t f = g;
    h = MixRound(h, Scramble(s + len - 4), 19);
    h = MixRound(h, Scramble(s + len - 16), 19);
    g = MixRound(g, Scramble(s + len - 8), 19);
    g = MixRound(g, Scramble(s + len - 12), 19);
    // f takes its word by addition where MixRound uses exclusive or, so that helper cannot replace
    // these three lines.
    f += Scramble(s + len - 20);
    f = Rotate32(f, 19);
    f = f * 5 + 0xe6546b64;

    // Leaves 1 to 20 bytes that only the tail loads above have covered: length 40 gives one round,
    // 41 gives two. The count is never zero here, as the do loop requires.
    size_t iters = (len - 1) / 20;
    do {
        const uint32_t a0 = Scramble(s);
        const uint32_t a1 = Fetch32(s + 4);
        const uint32_t a2 = Scramble(s + 8);
        const uint32_t a3 = Scramble(s + 12);
        const uint32_t a4 = Fetch32(s + 16);
        h = MixRound(h, a0, 18);
        f += a1;
        f = Rotate32(f, 19);
        f = f * c1;
        g += a2;
        g = Rotate32(g, 18);
        g = g * 5 + 0xe6546b64;
        h = MixRound(h, a3 + a1, 19);
        g ^= a4;
        // Unlike the swap in Fetch32, this one is part of the mixing and runs whatever the byte
        // order of the host.
        g = __builtin_bswap32(g) * 5;
        h += a4 * 5;
        h = __builtin_bswap32(h);
        f += a0;
        // Rotate the roles: (f, h, g) <- (g, f, h).
        const uint32_t oldF = f;
        f = g;
        g = h;
        h = oldF;
        s += 20;
    } while (--iters != 0);

    g = Rotate32(g, 11) * c1;
    g = Rotate32(g, 17) * c1;
    f = Rotate32(f, 11) * c1;
    f = Rotate32(f, 17) * c1;
    h = Rotate32(h + g, 19);
    h = h * 5 + 0xe6546b64;
    h = Rotate32(h, 17) * c1;
    h = Rotate32(h + f, 19);
    h = h * 5 + 0xe6546b64;
    h = Rotate32(h, 17) * c1;
    return h;
}
} // namespace

uint32_t CityHash32(const char* bytes, size_t length)
{
    // The order of these tests guarantees each helper its minimum length, without which its loads
    // relative to the end would start before the input.
    if (length <= 4)
        return Hash32Len0to4(bytes, length);
    if (length <= 12)
        return Hash32Len5to12(bytes, length);
    if (length <= 24)
        return Hash32Len13to24(bytes, length);
    return Hash32Len25Plus(bytes, length);
}
