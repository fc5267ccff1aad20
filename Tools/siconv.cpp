// The byte converters: one generic loop over a decoder and an encoder, with
// fast paths for the text that fills real tables: runs of ASCII taken a
// 16-byte block at a time (also when the run is only the start of a block),
// whole 2- and 3-byte UTF-8 sequences and UTF-16 units decoded with a single
// test each, SSSE3 kernels for runs of 2- or 3-byte characters, and where the
// CPU has AVX2, kernels that take any mix of 1-, 2- and 3-byte characters 32
// bytes at a time. A fast path only takes characters that the one-character
// path would convert the same way, and only when the input holds them whole
// and the output has room, so results never depend on it.
#include "Tools/siconv.h"

#include <climits>
#include <cstring>
#include <type_traits>

#include "siconv_codecs.h"

#if defined(__SSE2__) && !defined(SICONV_PORTABLE)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(SICONV_PORTABLE)
#include <immintrin.h> // SSSE3 and AVX2, used only after a run-time check
#endif

using namespace siconv_detail;

namespace
{

constexpr size_t kBlock = 16; // bytes per ASCII block step

// Which fast paths a converter may take: none (the reference of the tests),
// those of SSE2 and SSSE3, or also the widest the CPU has.
enum class Path { Scalar, Sse, Widest };

inline uint8_t* bytes(BUF* buf) { return reinterpret_cast<uint8_t*>(buf->data); }

#if defined(__SSE2__) && !defined(SICONV_PORTABLE)

inline __m128i load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store128(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// One bit per byte of the 16 at p, set for the bytes that are not ASCII.
inline unsigned non_ascii_bits16(const uint8_t* p) { return static_cast<unsigned>(_mm_movemask_epi8(load128(p))); }

// Spreads 16 bytes to 16 characters of the encoder's form (all 16 are
// written; the caller advances over the ASCII ones only).
template <class Enc>
inline void widen16(const uint8_t* src, uint8_t* dst)
{
    const __m128i v = load128(src);
    const __m128i zero = _mm_setzero_si128();
    if constexpr (Enc::kAsciiWidth == 1)
    {
        store128(dst, v);
    }
    else
    {
        constexpr bool little = Enc::kOrder == Order::Little;
        const __m128i lo = little ? _mm_unpacklo_epi8(v, zero) : _mm_unpacklo_epi8(zero, v);
        const __m128i hi = little ? _mm_unpackhi_epi8(v, zero) : _mm_unpackhi_epi8(zero, v);
        if constexpr (Enc::kAsciiWidth == 2)
        {
            store128(dst, lo);
            store128(dst + 16, hi);
        }
        else
        {
            const __m128i halves[2] = {lo, hi};
            for (int i = 0; i < 2; ++i)
            {
                const __m128i h = halves[i];
                store128(dst + 32 * i, little ? _mm_unpacklo_epi16(h, zero) : _mm_unpacklo_epi16(zero, h));
                store128(dst + 32 * i + 16, little ? _mm_unpackhi_epi16(h, zero) : _mm_unpackhi_epi16(zero, h));
            }
        }
    }
}

// 32 bytes: when all are ASCII, widens them and answers true.
template <class Enc>
inline bool widen_ascii32(const uint8_t* src, uint8_t* dst)
{
    if (_mm_movemask_epi8(_mm_or_si128(load128(src), load128(src + 16))) != 0)
        return false;
    widen16<Enc>(src, dst);
    widen16<Enc>(src + 16, dst + 16 * Enc::kAsciiWidth);
    return true;
}

// How many of the 8 UTF-16 units at p, from the first, are below U+0080.
template <Order O>
inline unsigned ascii_units8(const uint8_t* p)
{
    // A unit is ASCII when its high byte is 0 and its low byte below 0x80.
    const __m128i mask = _mm_set1_epi16(O == Order::Little ? static_cast<short>(0xFF80) : static_cast<short>(0x80FF));
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(load128(p), mask), _mm_setzero_si128());
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(ascii)) & 0xFFFFu;
    return other == 0 ? 8u : static_cast<unsigned>(__builtin_ctz(other)) / 2;
}

// 16 UTF-16 units (32 bytes): when all are below U+0080, writes them as 16
// bytes and answers true.
template <Order O>
inline bool narrow_ascii16(const uint8_t* src, uint8_t* dst)
{
    const __m128i a = load128(src);
    const __m128i b = load128(src + 16);
    const __m128i mask = _mm_set1_epi16(O == Order::Little ? static_cast<short>(0xFF80) : static_cast<short>(0x80FF));
    const __m128i any = _mm_and_si128(_mm_or_si128(a, b), mask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF)
        return false;
    if constexpr (O == Order::Little)
        store128(dst, _mm_packus_epi16(a, b));
    else
        store128(dst, _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
    return true;
}

// Writes the low bytes of the 8 units at p as 8 bytes.
template <Order O>
inline void narrow8(const uint8_t* src, uint8_t* dst)
{
    __m128i v = load128(src);
    if constexpr (O == Order::Big)
        v = _mm_srli_epi16(v, 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(v, v));
}

#else // portable blocks

inline unsigned non_ascii_bits16(const uint8_t* p)
{
    unsigned bits = 0;
    for (unsigned i = 0; i < 16; ++i)
        bits |= static_cast<unsigned>(p[i] >> 7) << i;
    return bits;
}

template <class Enc>
inline void widen16(const uint8_t* src, uint8_t* dst)
{
    for (size_t i = 0; i < kBlock; ++i)
        Enc::put(src[i] & 0x7F, dst + i * Enc::kAsciiWidth);
}

template <class Enc>
inline bool widen_ascii32(const uint8_t* src, uint8_t* dst)
{
    if (non_ascii_bits16(src) != 0 || non_ascii_bits16(src + 16) != 0)
        return false;
    widen16<Enc>(src, dst);
    widen16<Enc>(src + 16, dst + 16 * Enc::kAsciiWidth);
    return true;
}

template <Order O>
inline unsigned ascii_units8(const uint8_t* p)
{
    unsigned n = 0;
    while (n < 8 && load16(p + 2 * n, O) < 0x80)
        ++n;
    return n;
}

template <Order O>
inline void narrow8(const uint8_t* src, uint8_t* dst)
{
    for (size_t i = 0; i < 8; ++i)
        dst[i] = static_cast<uint8_t>(load16(src + 2 * i, O));
}

template <Order O>
inline bool narrow_ascii16(const uint8_t* src, uint8_t* dst)
{
    if (ascii_units8<O>(src) != 8 || ascii_units8<O>(src + 16) != 8)
        return false;
    narrow8<O>(src, dst);
    narrow8<O>(src + 16, dst + 8);
    return true;
}

#endif

inline size_t left(const uint8_t* from, const uint8_t* to) { return static_cast<size_t>(to - from); }

// ASCII blocks from byte input: the ASCII start of a block, and when the
// whole block was ASCII, on through long runs two blocks at a time. Needs the
// input to hold a whole block and the output room for all of it.
template <class Enc>
inline void ascii_blocks_from_bytes(const uint8_t*& src, const uint8_t* end, uint8_t*& dst, const uint8_t* dst_end)
{
    constexpr size_t width = Enc::kAsciiWidth;
    while (left(src, end) >= kBlock && left(dst, dst_end) >= kBlock * width)
    {
        const unsigned high = non_ascii_bits16(src);
        if (high != 0)
        {
            const unsigned n = static_cast<unsigned>(__builtin_ctz(high));
            if (n != 0)
            {
                widen16<Enc>(src, dst);
                src += n;
                dst += n * width;
            }
            return; // the next character is not ASCII
        }
        widen16<Enc>(src, dst);
        src += kBlock;
        dst += kBlock * width;
        while (left(src, end) >= 2 * kBlock && left(dst, dst_end) >= 2 * kBlock * width &&
               widen_ascii32<Enc>(src, dst))
        {
            src += 2 * kBlock;
            dst += 2 * kBlock * width;
        }
    }
}

// The same from UTF-16 input into a byte encoding: 16 units at a time while
// all are ASCII, then 8 at a time, then the ASCII start of the next 8.
template <Order O>
inline void ascii_blocks_from_units(const uint8_t*& src, const uint8_t* end, uint8_t*& dst, const uint8_t* dst_end)
{
    while (left(src, end) >= 32 && left(dst, dst_end) >= 16 && narrow_ascii16<O>(src, dst))
    {
        src += 32;
        dst += 16;
    }
    while (left(src, end) >= 16 && left(dst, dst_end) >= 8)
    {
        const unsigned n = ascii_units8<O>(src);
        if (n != 0)
        {
            narrow8<O>(src, dst);
            src += 2 * n;
            dst += n;
        }
        if (n != 8)
            return;
    }
}

// Whether the next character is ASCII and a whole block can be taken there.
template <class Dec, class Enc>
inline bool block_ahead(const uint8_t* src, const uint8_t* end, const uint8_t* dst, const uint8_t* dst_end)
{
    if constexpr (Dec::kUnit == 1)
        return src[0] < 0x80 && left(src, end) >= kBlock && left(dst, dst_end) >= kBlock * Enc::kAsciiWidth;
    else
        return left(src, end) >= 16 && left(dst, dst_end) >= 8 && load16(src, Dec::kOrder) < 0x80;
}

inline uint64_t load64le(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

// The value of the 3-byte sequence in the low 24 bits of w (lead lowest).
inline char32_t utf8_value3(uint64_t w)
{
    return static_cast<char32_t>(((w & 0x0F) << 12) | ((w >> 2) & 0xFC0) | ((w >> 16) & 0x3F));
}

inline char32_t utf8_value2(uint64_t w) { return static_cast<char32_t>(((w & 0x1F) << 6) | ((w >> 8) & 0x3F)); }

inline bool bmp_non_surrogate_3byte(char32_t cp) { return cp >= 0x800 && (cp & 0xF800) != 0xD800; }

// Two characters at once in runs of non-ASCII text: two 3-byte UTF-8
// sequences (CJK), two 2-byte ones (Greek, Cyrillic, accented runs), or four
// UTF-16 units that are neither ASCII nor surrogates. The lead and
// continuation bytes of both are tested with one mask; anything unusual is
// left to the one-character paths.
template <class Dec, class Enc>
inline bool wide_step(const uint8_t*& src, const uint8_t* end, uint8_t*& dst, const uint8_t* dst_end)
{
    if (left(src, end) < 8 || left(dst, dst_end) < 16)
        return false;
    if constexpr (std::is_same_v<Dec, Utf8Decoder>)
    {
        const uint64_t w = load64le(src);
        if ((w & 0xC0C0F0C0C0F0ull) == 0x8080E08080E0ull)
        {
            const char32_t a = utf8_value3(w);
            const char32_t b = utf8_value3(w >> 24);
            if (!bmp_non_surrogate_3byte(a) || !bmp_non_surrogate_3byte(b))
                return false;
            dst += Enc::put(a, dst);
            dst += Enc::put(b, dst);
            src += 6;
            return true;
        }
        if ((w & 0xC0E0C0E0ull) == 0x80C080C0ull)
        {
            const char32_t a = utf8_value2(w);
            const char32_t b = utf8_value2(w >> 16);
            if (a < 0x80 || b < 0x80)
                return false; // overlong forms are replaced by the full rules
            dst += Enc::put(a, dst);
            dst += Enc::put(b, dst);
            src += 4;
            return true;
        }
        return false;
    }
    else if constexpr (Dec::kUnit == 2)
    {
        char32_t units[4];
        for (int i = 0; i < 4; ++i)
        {
            units[i] = load16(src + 2 * i, Dec::kOrder);
            if (units[i] < 0x80 || (units[i] & 0xF800) == 0xD800)
                return false;
        }
        for (int i = 0; i < 4; ++i)
            dst += Enc::put(units[i], dst);
        src += 8;
        return true;
    }
    else
    {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Runs of 3-byte characters (CJK) with SSSE3 byte shuffles, chosen at run time
// since SSE2 is all that x86-64 guarantees. Each kernel takes whole blocks of
// valid characters only and returns how many input bytes it took; the caller
// goes on from there with the paths above.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(SICONV_PORTABLE)
#define SICONV_SSSE3 1

const bool have_ssse3 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
}();

enum class Units { Utf16Le, Utf16Be, Utf32Le, Utf32Be };

template <class Enc>
constexpr bool kUnitOutput = std::is_same_v<Enc, Utf16Encoder<Order::Little>> ||
                             std::is_same_v<Enc, Utf16Encoder<Order::Big>> ||
                             std::is_same_v<Enc, Utf32Encoder<Order::Little>> ||
                             std::is_same_v<Enc, Utf32Encoder<Order::Big>>;

template <class Enc>
constexpr Units units_of()
{
    if constexpr (std::is_same_v<Enc, Utf16Encoder<Order::Little>>)
        return Units::Utf16Le;
    else if constexpr (std::is_same_v<Enc, Utf16Encoder<Order::Big>>)
        return Units::Utf16Be;
    else if constexpr (std::is_same_v<Enc, Utf32Encoder<Order::Little>>)
        return Units::Utf32Le;
    else
        return Units::Utf32Be;
}

constexpr size_t unit_width(Units u) { return (u == Units::Utf16Le || u == Units::Utf16Be) ? 2 : 4; }

// Five 3-byte UTF-8 sequences per 16-byte block into five code units.
template <Units U>
__attribute__((target("ssse3,popcnt"), noinline)) size_t utf8_3byte_run(const uint8_t* src, size_t available, uint8_t* dst,
                                                                  size_t room)
{
    constexpr size_t width = (U == Units::Utf16Le || U == Units::Utf16Be) ? 2 : 4;
    constexpr size_t store = 8 * width; // bytes the stores touch
    const __m128i mask = _mm_setr_epi8(-16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0);
    const __m128i want = _mm_setr_epi8(-32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128,
                                       -128, 0);
    const __m128i leads = _mm_setr_epi8(0, -1, 3, -1, 6, -1, 9, -1, 12, -1, -1, -1, -1, -1, -1, -1);
    const __m128i mids = _mm_setr_epi8(1, -1, 4, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1, -1);
    const __m128i lasts = _mm_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i zero = _mm_setzero_si128();
    size_t taken = 0;
    size_t written = 0;
    while (available - taken >= 16 && room - written >= store)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + taken));
        // Bytes that break the lead/continuation pattern, then characters
        // whose value is not a 3-byte one: the block is converted, but only
        // the characters before the first of either are taken.
        const unsigned off_pattern = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), want)));
        const __m128i l = _mm_and_si128(_mm_shuffle_epi8(v, leads), _mm_set1_epi16(0x0F));
        const __m128i m = _mm_and_si128(_mm_shuffle_epi8(v, mids), low6);
        const __m128i t = _mm_and_si128(_mm_shuffle_epi8(v, lasts), low6);
        const __m128i cp = _mm_or_si128(_mm_slli_epi16(l, 12), _mm_or_si128(_mm_slli_epi16(m, 6), t));
        // Overlong forms (below U+0800) and surrogates are left to the rules.
        const __m128i top = _mm_and_si128(cp, _mm_set1_epi16(static_cast<short>(0xF800)));
        const __m128i bad = _mm_or_si128(_mm_cmpeq_epi16(top, zero),
                                         _mm_cmpeq_epi16(top, _mm_set1_epi16(static_cast<short>(0xD800))));
        const unsigned stop = (off_pattern & 0x7FFF) | (static_cast<unsigned>(_mm_movemask_epi8(bad)) & 0x3FF) << 16;
        size_t chars = 5;
        if (stop != 0)
        {
            const unsigned pattern_chars = (off_pattern & 0x7FFF) ? __builtin_ctz(off_pattern) / 3 : 5;
            const unsigned value_chars = (stop >> 16) ? __builtin_ctz(stop >> 16) / 2 : 5;
            chars = pattern_chars < value_chars ? pattern_chars : value_chars;
            if (chars == 0)
                break;
        }
        uint8_t* out = dst + written;
        const __m128i swapped = _mm_or_si128(_mm_slli_epi16(cp, 8), _mm_srli_epi16(cp, 8));
        if constexpr (U == Units::Utf16Le)
            store128(out, cp);
        else if constexpr (U == Units::Utf16Be)
            store128(out, swapped);
        else if constexpr (U == Units::Utf32Le)
        {
            store128(out, _mm_unpacklo_epi16(cp, zero));
            store128(out + 16, _mm_unpackhi_epi16(cp, zero));
        }
        else
        {
            store128(out, _mm_unpacklo_epi16(zero, swapped));
            store128(out + 16, _mm_unpackhi_epi16(zero, swapped));
        }
        taken += 3 * chars;
        written += chars * width;
        if (chars != 5)
            break;
    }
    return taken;
}

// Eight UTF-16 units of U+0800 to U+FFFF (no surrogates) per block into
// 24 bytes of UTF-8.
template <Order O>
__attribute__((target("ssse3,popcnt"), noinline)) size_t utf16_3byte_run(const uint8_t* src, size_t available, uint8_t* dst,
                                                                   size_t room)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i cont = _mm_set1_epi16(0x80);
    // Output bytes 0-15 and 16-23: leads and middles from a, lasts from b.
    const __m128i a_lo = _mm_setr_epi8(0, 8, -1, 1, 9, -1, 2, 10, -1, 3, 11, -1, 4, 12, -1, 5);
    const __m128i b_lo = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
    const __m128i a_hi = _mm_setr_epi8(13, -1, 6, 14, -1, 7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b_hi = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    size_t taken = 0;
    size_t written = 0;
    while (available - taken >= 16 && room - written >= 24)
    {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + taken));
        if constexpr (O == Order::Big)
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        const __m128i top = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800)));
        const __m128i other = _mm_or_si128(_mm_cmpeq_epi16(top, zero),
                                           _mm_cmpeq_epi16(top, _mm_set1_epi16(static_cast<short>(0xD800))));
        // Units outside the range end the run: the block is converted, but
        // only the units before the first of them are taken.
        const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(other));
        const size_t units = stop == 0 ? 8 : __builtin_ctz(stop) / 2;
        if (units == 0)
            break;
        const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 12), _mm_set1_epi16(0xE0));
        const __m128i mid = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), low6), cont);
        const __m128i last = _mm_or_si128(_mm_and_si128(v, low6), cont);
        const __m128i a = _mm_packus_epi16(lead, mid);
        const __m128i b = _mm_packus_epi16(last, last);
        uint8_t* out = dst + written;
        store128(out, _mm_or_si128(_mm_shuffle_epi8(a, a_lo), _mm_shuffle_epi8(b, b_lo)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16),
                         _mm_or_si128(_mm_shuffle_epi8(a, a_hi), _mm_shuffle_epi8(b, b_hi)));
        taken += 2 * units;
        written += 3 * units;
        if (units != 8)
            break;
    }
    return taken;
}

// Shuffles that gather the chosen 16-bit lanes (bit i of the index: lane i
// is kept) to the front, for packing variable-length text.
struct LaneCompaction
{
    int8_t shuffle[256][16];
};

constexpr LaneCompaction make_lane_compaction()
{
    LaneCompaction t{};
    for (unsigned keep = 0; keep < 256; ++keep)
    {
        unsigned at = 0;
        for (unsigned lane = 0; lane < 8; ++lane)
            if (keep & (1u << lane))
            {
                t.shuffle[keep][at++] = static_cast<int8_t>(2 * lane);
                t.shuffle[keep][at++] = static_cast<int8_t>(2 * lane + 1);
            }
        while (at < 16)
            t.shuffle[keep][at++] = -1;
    }
    return t;
}

constexpr LaneCompaction lane_compaction = make_lane_compaction();

// Keeps only the bytes of each 16-bit lane that belong to the text: the low
// byte always, the high one where the lane's bit is set.
struct ByteCompaction
{
    int8_t shuffle[256][16];
    uint8_t length[256];
};

constexpr ByteCompaction make_byte_compaction()
{
    ByteCompaction t{};
    for (unsigned two = 0; two < 256; ++two)
    {
        unsigned at = 0;
        for (unsigned lane = 0; lane < 8; ++lane)
        {
            t.shuffle[two][at++] = static_cast<int8_t>(2 * lane);
            if (two & (1u << lane))
                t.shuffle[two][at++] = static_cast<int8_t>(2 * lane + 1);
        }
        t.length[two] = static_cast<uint8_t>(at);
        while (at < 16)
            t.shuffle[two][at++] = -1;
    }
    return t;
}

constexpr ByteCompaction byte_compaction = make_byte_compaction();

template <Units U>
__attribute__((target("ssse3,popcnt"))) inline void store_units8(uint8_t* out, __m128i units)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i swapped = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
    if constexpr (U == Units::Utf16Le)
        store128(out, units);
    else if constexpr (U == Units::Utf16Be)
        store128(out, swapped);
    else if constexpr (U == Units::Utf32Le)
    {
        store128(out, _mm_unpacklo_epi16(units, zero));
        store128(out + 16, _mm_unpackhi_epi16(units, zero));
    }
    else
    {
        store128(out, _mm_unpacklo_epi16(zero, swapped));
        store128(out + 16, _mm_unpackhi_epi16(zero, swapped));
    }
}

// Text of ASCII and 2-byte UTF-8 sequences (Latin and Greek and Cyrillic
// scripts), 16 bytes per block: each byte's value as a 16-bit lane, then the
// lanes where characters start packed together.
template <Units U>
__attribute__((target("ssse3,popcnt"), noinline)) size_t utf8_2byte_run(const uint8_t* src, size_t available, uint8_t* dst,
                                                                  size_t room, size_t& out_written)
{
    constexpr size_t width = (U == Units::Utf16Le || U == Units::Utf16Be) ? 2 : 4;
    const __m128i zero = _mm_setzero_si128();
    size_t taken = 0;
    size_t written = 0;
    // One byte beyond the block is read to finish a sequence that starts at its end.
    while (available - taken >= 17 && room - written >= 16 * width)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + taken));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + taken + 1));
        const unsigned ascii = ~static_cast<unsigned>(_mm_movemask_epi8(v)) & 0xFFFF;
        if (ascii == 0xFFFF)
        {
            store_units8<U>(dst + written, _mm_unpacklo_epi8(v, zero));
            store_units8<U>(dst + written + 8 * width, _mm_unpackhi_epi8(v, zero));
            taken += 16;
            written += 16 * width;
            continue;
        }
        const unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32))))); // C2-DF
        const unsigned cont = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64)))); // 80-BF
        const unsigned next_cont = (cont >> 1) | ((src[taken + 16] & 0xC0) == 0x80 ? 0x8000u : 0u);
        const unsigned fine = ascii | (lead & next_cont) | (cont & (lead << 1));
        const unsigned stop = ~fine & 0xFFFF;
        const unsigned length = stop == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(stop));
        if (length == 0)
            break;
        // Inside the block a lead is fine only with its continuation, so
        // the fine bytes end on a whole character; a sequence that starts at
        // the last byte is finished by the byte after the block.
        const unsigned kept = (ascii | lead) & ((1u << length) - 1);
        const unsigned consumed = length + ((length == 16 && (lead & 0x8000)) ? 1 : 0);

        const __m128i low6 = _mm_set1_epi16(0x3F);
        const __m128i halves[2] = {_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
        const __m128i nexts[2] = {_mm_unpacklo_epi8(next, zero), _mm_unpackhi_epi8(next, zero)};
        uint8_t* out = dst + written;
        for (int h = 0; h < 2; ++h)
        {
            const __m128i b = halves[h];
            const __m128i is_lead = _mm_cmpgt_epi16(b, _mm_set1_epi16(0xBF));
            const __m128i pair = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b, _mm_set1_epi16(0x1F)), 6),
                                              _mm_and_si128(nexts[h], low6));
            const __m128i value = _mm_or_si128(_mm_and_si128(is_lead, pair), _mm_andnot_si128(is_lead, b));
            const unsigned keep = (kept >> (8 * h)) & 0xFF;
            const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lane_compaction.shuffle[keep]));
            store_units8<U>(out, _mm_shuffle_epi8(value, shuffle));
            out += static_cast<size_t>(__builtin_popcount(keep)) * width;
        }
        taken += consumed;
        written = static_cast<size_t>(out - dst);
        if (consumed < 16)
            break;
    }
    out_written = written;
    return taken;
}

// UTF-16 units below U+0800 (ASCII and 2-byte characters), 8 per block,
// into UTF-8: each unit as its one or two bytes, packed together.
template <Order O>
__attribute__((target("ssse3,popcnt"), noinline)) size_t utf16_2byte_run(const uint8_t* src, size_t available, uint8_t* dst,
                                                                   size_t room, size_t& out_written)
{
    const __m128i zero = _mm_setzero_si128();
    size_t taken = 0;
    size_t written = 0;
    while (available - taken >= 16 && room - written >= 16)
    {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + taken));
        if constexpr (O == Order::Big)
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        const __m128i small = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
        const unsigned stop = ~static_cast<unsigned>(_mm_movemask_epi8(small)) & 0xFFFF;
        const unsigned units = stop == 0 ? 8 : static_cast<unsigned>(__builtin_ctz(stop)) / 2;
        if (units == 0)
            break;
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
        const unsigned two = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ascii, ascii))) & 0xFF &
                             ((1u << units) - 1);
        const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
        const __m128i first = _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, lead));
        const __m128i second = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
        const __m128i lanes = _mm_or_si128(_mm_and_si128(first, _mm_set1_epi16(0xFF)), _mm_slli_epi16(second, 8));
        const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(byte_compaction.shuffle[two]));
        store128(dst + written, _mm_shuffle_epi8(lanes, shuffle));
        taken += 2 * units;
        written += units + static_cast<size_t>(__builtin_popcount(two));
        if (units != 8)
            break;
    }
    out_written = written;
    return taken;
}

// Takes a run of ASCII and 2-byte characters when the CPU and the pair allow it.
template <class Dec, class Enc>
inline bool two_byte_run(const uint8_t*& src, const uint8_t* end, uint8_t*& dst, const uint8_t* dst_end)
{
    if constexpr (std::is_same_v<Dec, Utf8Decoder> && kUnitOutput<Enc>)
    {
        if (!have_ssse3 || left(src, end) < 17 || static_cast<uint8_t>(src[0] - 0xC2) > 0x1D)
            return false;
        size_t written = 0;
        const size_t taken = utf8_2byte_run<units_of<Enc>()>(src, left(src, end), dst, left(dst, dst_end), written);
        src += taken;
        dst += written;
        return taken != 0;
    }
    else if constexpr (Dec::kUnit == 2 && std::is_same_v<Enc, Utf8Encoder>)
    {
        if (!have_ssse3 || left(src, end) < 16)
            return false;
        const uint32_t unit = load16(src, Dec::kOrder);
        if (unit < 0x80 || unit >= 0x800)
            return false;
        size_t written = 0;
        const size_t taken = utf16_2byte_run<Dec::kOrder>(src, left(src, end), dst, left(dst, dst_end), written);
        src += taken;
        dst += written;
        return taken != 0;
    }
    else
    {
        return false;
    }
}

// Takes a run of 3-byte characters when the CPU and the pair allow it.
template <class Dec, class Enc>
inline bool three_byte_run(const uint8_t*& src, const uint8_t* end, uint8_t*& dst, const uint8_t* dst_end)
{
    if constexpr (std::is_same_v<Dec, Utf8Decoder> && kUnitOutput<Enc>)
    {
        // Worth the call only where a run starts: two 3-byte leads in a row.
        if (!have_ssse3 || left(src, end) < 16 || (src[0] & 0xF0) != 0xE0 || (src[3] & 0xF0) != 0xE0)
            return false;
        const size_t taken = utf8_3byte_run<units_of<Enc>()>(src, left(src, end), dst, left(dst, dst_end));
        src += taken;
        dst += taken / 3 * (units_of<Enc>() <= Units::Utf16Be ? 2 : 4);
        return taken != 0;
    }
    else if constexpr (Dec::kUnit == 2 && std::is_same_v<Enc, Utf8Encoder>)
    {
        if (!have_ssse3 || left(src, end) < 16 || load16(src, Dec::kOrder) < 0x800 ||
            load16(src + 2, Dec::kOrder) < 0x800)
            return false;
        const size_t taken = utf16_3byte_run<Dec::kOrder>(src, left(src, end), dst, left(dst, dst_end));
        src += taken;
        dst += taken / 2 * 3;
        return taken != 0;
    }
    else
    {
        return false;
    }
}

// ---------------------------------------------------------------------------
// The same text 32 bytes at a time with AVX2, where the CPU has it: any mix of
// 1-, 2- and 3-byte characters in one kernel per direction, so that scripts
// and the ASCII between them (spaces, digits, punctuation) never leave it.

const bool have_avx2 = []
{
    __builtin_cpu_init();
    return have_ssse3 && __builtin_cpu_supports("avx2");
}();

// Four characters laid out as 32-bit lanes of up to three UTF-8 bytes each:
// the shuffle that keeps the bytes of each and packs them together. The index
// holds two bits per character: bit 0 set when it has a second byte, bit 1
// when it has a third.
struct Utf8Compaction
{
    int8_t shuffle[256][16];
};

constexpr Utf8Compaction make_utf8_compaction()
{
    Utf8Compaction t{};
    for (unsigned index = 0; index < 256; ++index)
    {
        unsigned at = 0;
        for (unsigned lane = 0; lane < 4; ++lane)
        {
            const unsigned more = (index >> (2 * lane)) & 3;
            const unsigned bytes = 1 + (more & 1) + (more >> 1);
            for (unsigned b = 0; b < bytes; ++b)
                t.shuffle[index][at++] = static_cast<int8_t>(4 * lane + b);
        }
        while (at < 16)
            t.shuffle[index][at++] = -1;
    }
    return t;
}

constexpr Utf8Compaction utf8_compaction = make_utf8_compaction();

template <class Table>
inline __m128i shuffle_row(const Table& table, unsigned index)
{
    return load128(reinterpret_cast<const uint8_t*>(table.shuffle[index]));
}

__attribute__((target("avx2,popcnt"))) inline __m256i load256(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2,popcnt"))) inline uint32_t bits32(__m256i mask)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(mask));
}

// Two rows of a shuffle table, one per 128-bit half.
template <class Table>
__attribute__((target("avx2,popcnt"))) inline __m256i shuffle_rows(const Table& table, unsigned low, unsigned high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(shuffle_row(table, low)), shuffle_row(table, high), 1);
}

// The values of the characters that would start at 16 of the 32 bytes (the
// bytes the in-lane unpack takes: 0-7 and 16-23, or 8-15 and 24-31), read as
// long as their leads announce. lead_tail holds each lead's own bits (five
// for C0-DF, and bit 4 is clear for E0-EF) beside the next byte's low six,
// interleaved as the unpack gives them; last holds the low six bits of the
// byte after that. Lanes without a lead get a meaningless value; they are
// never kept.
struct Utf8Lanes
{
    __m256i ascii;     // the bytes themselves
    __m256i two;       // the 2-byte value, also the top of the 3-byte one
    __m256i is_lead;   // C2-EF
    __m256i is_three;  // E0-EF
};

template <bool Three>
__attribute__((target("avx2,popcnt"))) inline __m256i utf8_values(const Utf8Lanes& lanes, __m256i last)
{
    const __m256i one_or_two = _mm256_blendv_epi8(lanes.ascii, lanes.two, lanes.is_lead);
    if constexpr (!Three)
        return one_or_two;
    const __m256i three = _mm256_or_si256(_mm256_slli_epi16(lanes.two, 6), last);
    return _mm256_blendv_epi8(one_or_two, three, lanes.is_three);
}

// Ten 3-byte characters (30 bytes whose leads and continuations are known to
// be in place) as ten code units, five from each 128-bit half: the first
// fifteen bytes and the next fifteen. False, with nothing written, when one
// of them is an overlong form or a surrogate.
template <Units U>
__attribute__((target("avx2,popcnt"))) inline bool utf8_ten_3byte(const uint8_t* src, uint8_t* dst)
{
    const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(load128(src)), load128(src + 15), 1);
    const __m256i leads = _mm256_setr_epi8(0, -1, 3, -1, 6, -1, 9, -1, 12, -1, -1, -1, -1, -1, -1, -1, 0, -1, 3, -1,
                                           6, -1, 9, -1, 12, -1, -1, -1, -1, -1, -1, -1);
    const __m256i low6 = _mm256_set1_epi16(0x3F);
    const __m256i l = _mm256_and_si256(_mm256_shuffle_epi8(v, leads), _mm256_set1_epi16(0x0F));
    const __m256i m = _mm256_and_si256(_mm256_shuffle_epi8(v, _mm256_add_epi8(leads, _mm256_set1_epi16(1))), low6);
    const __m256i t = _mm256_and_si256(_mm256_shuffle_epi8(v, _mm256_add_epi8(leads, _mm256_set1_epi16(2))), low6);
    const __m256i cp = _mm256_or_si256(_mm256_slli_epi16(l, 12), _mm256_or_si256(_mm256_slli_epi16(m, 6), t));
    const __m256i top = _mm256_and_si256(cp, _mm256_set1_epi16(static_cast<short>(0xF800)));
    const __m256i bad = _mm256_or_si256(_mm256_cmpeq_epi16(top, _mm256_setzero_si256()),
                                        _mm256_cmpeq_epi16(top, _mm256_set1_epi16(static_cast<short>(0xD800))));
    // Lanes 0-4 of each half hold the characters.
    if ((bits32(bad) & 0x03FF03FFu) != 0)
        return false;
    store_units8<U>(dst, _mm256_castsi256_si128(cp));
    store_units8<U>(dst + 5 * unit_width(U), _mm256_extracti128_si256(cp, 1));
    return true;
}

// UTF-8 text of 1-, 2- and 3-byte characters in any mix, 32 bytes per block:
// the value a character starting at each byte would have, then the lanes
// where characters start packed together. The two bytes after the block are
// read to finish the characters that start at its end; they are then known
// continuations at the start of the next block, so that clean blocks follow
// one another 32 bytes apart. A block with a byte that breaks the rules (a
// misplaced or missing continuation, a lead of C0, C1 or F0-FF, an overlong
// form, a surrogate) takes only the whole characters before it and ends the
// run. Two ASCII blocks in a row end it too, so that the ASCII path takes
// over.
template <Units U>
__attribute__((target("avx2,popcnt"), noinline)) size_t utf8_bmp_run(const uint8_t* src, size_t available,
                                                                    uint8_t* dst, size_t room, size_t& out_written)
{
    constexpr size_t width = unit_width(U);
    constexpr size_t block = 32;
    // Byte classes as signed comparisons: 80-BF are below C0, C2-DF above C1
    // and below E0; E0-EF have the top nibble E.
    const __m256i below_c0 = _mm256_set1_epi8(-64);
    const __m256i above_c1 = _mm256_set1_epi8(-63);
    const __m256i below_e0 = _mm256_set1_epi8(-32);
    const __m256i top_nibble = _mm256_set1_epi8(-16);
    const __m256i e0 = _mm256_set1_epi8(-32);
    const __m256i ed = _mm256_set1_epi8(-19);
    const __m256i above_9f = _mm256_set1_epi8(-97);
    const __m256i low5 = _mm256_set1_epi8(0x1F);
    const __m256i low6 = _mm256_set1_epi8(0x3F);
    const __m256i lead_weights = _mm256_set1_epi16(0x0140); // lead * 64 + next
    const __m256i zero = _mm256_setzero_si256();
    size_t taken = 0;
    size_t written = 0;
    unsigned ascii_blocks = 0;
    // Continuations at the start of the block of a character already written
    // (bit 0 and bit 1 for the first two bytes).
    uint64_t carried = 0;
    while (available - taken >= block + 2 && room - written >= block * width)
    {
        const uint8_t* const p = src + taken;
        const __m256i v = load256(p);
        const __m256i v1 = load256(p + 1);
        const __m256i v2 = load256(p + 2);
        const __m256i is_lead = _mm256_and_si256(_mm256_cmpgt_epi8(v, above_c1), _mm256_cmpgt_epi8(below_e0, v));
        const __m256i is_three = _mm256_cmpeq_epi8(_mm256_and_si256(v, top_nibble), e0);
        const uint64_t ascii = ~bits32(v) & 0xFFFFFFFFu;
        const uint64_t cont = bits32(_mm256_cmpgt_epi8(below_c0, v));
        // Bits 32 and 33: the two bytes after the block.
        const uint64_t cont_after = static_cast<uint64_t>(bits32(_mm256_cmpgt_epi8(below_c0, v2)) >> 30) << 32;
        const uint64_t lead2 = bits32(is_lead);
        const uint64_t lead3 = bits32(is_three);
        // Ten whole 3-byte characters from the first that starts in the block,
        // as runs of Chinese, Japanese or Korean text come: taken with fixed
        // shuffles.
        const unsigned skip = static_cast<unsigned>(__builtin_popcountll(carried));
        if (lead3 != 0 && ((lead3 >> skip) & 0x3FFFFFFFu) == 0x09249249u &&
            ((cont >> skip) & 0x3FFFFFFFu) == 0x36DB6DB6u && utf8_ten_3byte<U>(p + skip, dst + written))
        {
            taken += skip + 30;
            written += 10 * width;
            carried = 0;
            ascii_blocks = 0;
            continue;
        }
        const uint64_t lead = lead2 | lead3;
        const uint64_t expected = (lead << 1) | (lead3 << 2) | carried;
        // Inside the block every byte must be what the leads announce; after
        // it only the continuations they announce are checked.
        uint64_t broken = (((cont | cont_after) ^ expected) & (0xFFFFFFFFu | expected)) |
                          (~(ascii | cont | lead) & 0xFFFFFFFFu);

        const __m256i tails = _mm256_and_si256(v1, low6);
        const __m256i leads = _mm256_and_si256(v, low5);
        const __m256i any_lead = _mm256_or_si256(is_lead, is_three);
        const Utf8Lanes lo{_mm256_unpacklo_epi8(v, zero),
                           _mm256_maddubs_epi16(_mm256_unpacklo_epi8(leads, tails), lead_weights),
                           _mm256_unpacklo_epi8(any_lead, any_lead), _mm256_unpacklo_epi8(is_three, is_three)};
        const Utf8Lanes hi{_mm256_unpackhi_epi8(v, zero),
                           _mm256_maddubs_epi16(_mm256_unpackhi_epi8(leads, tails), lead_weights),
                           _mm256_unpackhi_epi8(any_lead, any_lead), _mm256_unpackhi_epi8(is_three, is_three)};
        __m256i values_lo;
        __m256i values_hi;
        if (lead3 == 0) // Latin, Greek, Cyrillic: no third byte to add
        {
            values_lo = utf8_values<false>(lo, zero);
            values_hi = utf8_values<false>(hi, zero);
        }
        else
        {
            const __m256i lasts = _mm256_and_si256(v2, low6);
            values_lo = utf8_values<true>(lo, _mm256_unpacklo_epi8(lasts, zero));
            values_hi = utf8_values<true>(hi, _mm256_unpackhi_epi8(lasts, zero));
            // E0 needs A0-BF next (no overlong form), ED 80-9F (no surrogate).
            const __m256i high_tail = _mm256_cmpgt_epi8(v1, above_9f);
            broken |= bits32(_mm256_or_si256(_mm256_andnot_si256(high_tail, _mm256_cmpeq_epi8(v, e0)),
                                             _mm256_and_si256(high_tail, _mm256_cmpeq_epi8(v, ed))));
        }
        uint64_t starts = ascii | lead;
        size_t length = block;
        if (broken != 0)
        {
            // Where whole characters end before the first broken byte,
            // counting the end of a character carried into the block.
            const uint64_t ends = ((carried ^ (carried >> 1)) | ascii | (lead2 << 1) | (lead3 << 2)) &
                                  ((uint64_t{1} << __builtin_ctzll(broken)) - 1);
            length = ends == 0 ? 0 : 64 - static_cast<size_t>(__builtin_clzll(ends));
            starts &= (uint64_t{1} << length) - 1;
        }
        // The unpacks hold bytes 0-7 and 16-23 (lo), 8-15 and 24-31 (hi).
        const unsigned k0 = static_cast<unsigned>(starts) & 0xFF;
        const unsigned k1 = static_cast<unsigned>(starts >> 8) & 0xFF;
        const unsigned k2 = static_cast<unsigned>(starts >> 16) & 0xFF;
        const unsigned k3 = static_cast<unsigned>(starts >> 24) & 0xFF;
        const __m256i packed_lo = _mm256_shuffle_epi8(values_lo, shuffle_rows(lane_compaction, k0, k2));
        const __m256i packed_hi = _mm256_shuffle_epi8(values_hi, shuffle_rows(lane_compaction, k1, k3));
        uint8_t* const out = dst + written;
        const size_t at1 = static_cast<size_t>(__builtin_popcount(k0)) * width;
        const size_t at2 = at1 + static_cast<size_t>(__builtin_popcount(k1)) * width;
        const size_t at3 = at2 + static_cast<size_t>(__builtin_popcount(k2)) * width;
        store_units8<U>(out, _mm256_castsi256_si128(packed_lo));
        store_units8<U>(out + at1, _mm256_castsi256_si128(packed_hi));
        store_units8<U>(out + at2, _mm256_extracti128_si256(packed_lo, 1));
        store_units8<U>(out + at3, _mm256_extracti128_si256(packed_hi, 1));
        written += at3 + static_cast<size_t>(__builtin_popcount(k3)) * width;
        taken += length;
        if (broken != 0)
        {
            carried = 0; // counted in length
            break;
        }
        carried = expected >> 32;
        ascii_blocks = ascii == 0xFFFFFFFFu ? ascii_blocks + 1 : 0;
        if (ascii_blocks == 2)
            break;
    }
    out_written = written;
    return taken + static_cast<size_t>(__builtin_popcountll(carried));
}

// UTF-16 units of the Basic Multilingual Plane (no surrogates) in any mix of
// 1-, 2- and 3-byte characters, 16 per block, into UTF-8: each unit's bytes
// laid out in a 32-bit lane, then packed four units at a time. Before a
// surrogate only the groups of four units clear of it are taken; the rest is
// left to the caller.
template <Order O>
__attribute__((target("avx2,popcnt"), noinline)) size_t utf16_bmp_run(const uint8_t* src, size_t available,
                                                                     uint8_t* dst, size_t room, size_t& out_written)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low6 = _mm256_set1_epi16(0x3F);
    const __m256i cont = _mm256_set1_epi16(0x80);
    const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                          9, 8, 11, 10, 13, 12, 15, 14);
    size_t taken = 0;
    size_t written = 0;
    // Four 16-byte stores, the last at most 36 bytes in.
    while (available - taken >= 32 && room - written >= 52)
    {
        __m256i v = load256(src + taken);
        if constexpr (O == Order::Big)
            v = _mm256_shuffle_epi8(v, swap);
        const __m256i top = _mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xF800)));
        const uint32_t surrogates = bits32(_mm256_cmpeq_epi16(top, _mm256_set1_epi16(static_cast<short>(0xD800))));
        const __m256i ascii =
            _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xFF80))), zero);
        const __m256i small = _mm256_cmpeq_epi16(top, zero); // below U+0800
        const __m256i six = _mm256_srli_epi16(v, 6);
        const __m256i lead2 = _mm256_or_si256(six, _mm256_set1_epi16(0xC0));
        const __m256i last = _mm256_or_si256(_mm256_and_si256(v, low6), cont);
        uint8_t* const out = dst + written;
        if (bits32(small) == 0xFFFFFFFFu) // Latin, Greek, Cyrillic: one or two bytes per unit
        {
            const __m256i pair = _mm256_or_si256(_mm256_blendv_epi8(lead2, v, ascii), _mm256_slli_epi16(last, 8));
            // One bit per unit with a second byte, units 0-7 in bits 0-7 and 8-15 in bits 16-23.
            const uint32_t two = ~bits32(_mm256_packs_epi16(ascii, ascii));
            const __m256i packed =
                _mm256_shuffle_epi8(pair, shuffle_rows(byte_compaction, two & 0xFF, (two >> 16) & 0xFF));
            const size_t bytes0 = 8 + static_cast<size_t>(__builtin_popcount(two & 0xFF));
            store128(out, _mm256_castsi256_si128(packed));
            store128(out + bytes0, _mm256_extracti128_si256(packed, 1));
            taken += 32;
            written += bytes0 + 8 + static_cast<size_t>(__builtin_popcount((two >> 16) & 0xFF));
            continue;
        }
        const __m256i lead3 = _mm256_or_si256(_mm256_srli_epi16(v, 12), _mm256_set1_epi16(0xE0));
        const __m256i middle = _mm256_or_si256(_mm256_and_si256(six, low6), cont);
        const __m256i first = _mm256_blendv_epi8(_mm256_blendv_epi8(lead3, lead2, small), v, ascii);
        const __m256i second = _mm256_blendv_epi8(middle, last, small);
        const __m256i pair = _mm256_or_si256(first, _mm256_slli_epi16(second, 8));
        const __m256i third = _mm256_andnot_si256(small, last); // lanes of shorter characters are never kept
        // Two bits per unit: bit 0 for a second byte, bit 1 for a third.
        const uint32_t more = (~bits32(ascii) & 0x55555555u) | (~bits32(small) & 0xAAAAAAAAu);
        // In each half, units 0-3 (then 8-11) and 4-7 (then 12-15).
        const __m256i low = _mm256_shuffle_epi8(_mm256_unpacklo_epi16(pair, third),
                                                shuffle_rows(utf8_compaction, more & 0xFF, (more >> 16) & 0xFF));
        const __m256i high = _mm256_shuffle_epi8(_mm256_unpackhi_epi16(pair, third),
                                                 shuffle_rows(utf8_compaction, (more >> 8) & 0xFF, more >> 24));
        // Bytes of each group of four units, and the groups' stores in order.
        const size_t bytes0 = 4 + static_cast<size_t>(__builtin_popcount(more & 0xFF));
        const size_t bytes1 = 4 + static_cast<size_t>(__builtin_popcount((more >> 8) & 0xFF));
        const size_t bytes2 = 4 + static_cast<size_t>(__builtin_popcount((more >> 16) & 0xFF));
        const size_t bytes3 = 4 + static_cast<size_t>(__builtin_popcount(more >> 24));
        if (surrogates == 0)
        {
            store128(out, _mm256_castsi256_si128(low));
            store128(out + bytes0, _mm256_castsi256_si128(high));
            store128(out + bytes0 + bytes1, _mm256_extracti128_si256(low, 1));
            store128(out + bytes0 + bytes1 + bytes2, _mm256_extracti128_si256(high, 1));
            taken += 32;
            written += bytes0 + bytes1 + bytes2 + bytes3;
            continue;
        }
        // Only the whole groups of four units before the first surrogate.
        const unsigned whole = static_cast<unsigned>(__builtin_ctz(surrogates)) / 8;
        const __m128i groups[3] = {_mm256_castsi256_si128(low), _mm256_castsi256_si128(high),
                                   _mm256_extracti128_si256(low, 1)};
        const size_t lengths[3] = {bytes0, bytes1, bytes2};
        for (unsigned g = 0; g < whole; ++g)
        {
            store128(dst + written, groups[g]);
            written += lengths[g];
        }
        taken += 8 * whole;
        break;
    }
    out_written = written;
    return taken;
}

// Takes a run of BMP characters with the AVX2 kernels when the CPU and the
// pair allow it.
template <class Dec, class Enc>
inline bool avx2_run(const uint8_t*& src, const uint8_t* end, uint8_t*& dst, const uint8_t* dst_end)
{
    if constexpr (std::is_same_v<Dec, Utf8Decoder> && kUnitOutput<Enc>)
    {
        // Worth the call only at a lead of a 2- or 3-byte character.
        if (!have_avx2 || left(src, end) < 34 || static_cast<uint8_t>(src[0] - 0xC2) >= 0x2E)
            return false;
        size_t written = 0;
        const size_t taken = utf8_bmp_run<units_of<Enc>()>(src, left(src, end), dst, left(dst, dst_end), written);
        src += taken;
        dst += written;
        return taken != 0;
    }
    else if constexpr (Dec::kUnit == 2 && std::is_same_v<Enc, Utf8Encoder>)
    {
        if (!have_avx2 || left(src, end) < 32)
            return false;
        const uint32_t unit = load16(src, Dec::kOrder);
        if (unit < 0x80 || (unit & 0xF800) == 0xD800)
            return false;
        size_t written = 0;
        const size_t taken = utf16_bmp_run<Dec::kOrder>(src, left(src, end), dst, left(dst, dst_end), written);
        src += taken;
        dst += written;
        return taken != 0;
    }
    else
    {
        return false;
    }
}

#else

template <class Dec, class Enc>
inline bool avx2_run(const uint8_t*&, const uint8_t*, uint8_t*&, const uint8_t*)
{
    return false;
}

template <class Dec, class Enc>
inline bool three_byte_run(const uint8_t*&, const uint8_t*, uint8_t*&, const uint8_t*)
{
    return false;
}

template <class Dec, class Enc>
inline bool two_byte_run(const uint8_t*&, const uint8_t*, uint8_t*&, const uint8_t*)
{
    return false;
}

#endif

// Converts what the fast paths can take: ASCII blocks, then the quick
// characters up to the next ASCII character, again and again. Returns at the
// first character that needs the full rules (or at the end of the input or
// of the room).
template <class Dec, class Enc, Path P>
inline void fast_run(const uint8_t*& src, const uint8_t* end, uint8_t*& dst, const uint8_t* dst_end)
{
    for (;;)
    {
        if constexpr (Dec::kUnit == 1)
            ascii_blocks_from_bytes<Enc>(src, end, dst, dst_end);
        else
        {
            static_assert(Enc::kAsciiWidth == 1, "UTF-16 input converts only to byte encodings");
            ascii_blocks_from_units<Dec::kOrder>(src, end, dst, dst_end);
        }
        // At least one character, then on to where a block can be taken.
        do
        {
            if (src == end)
                return;
            if ((P == Path::Widest && avx2_run<Dec, Enc>(src, end, dst, dst_end)) ||
                two_byte_run<Dec, Enc>(src, end, dst, dst_end) || three_byte_run<Dec, Enc>(src, end, dst, dst_end) ||
                wide_step<Dec, Enc>(src, end, dst, dst_end))
                continue;
            Decoded c;
            if (!Dec::quick(src, left(src, end), c) || left(dst, dst_end) < Enc::length(c.cp))
                return;
            dst += Enc::put(c.cp, dst);
            src += c.length;
        } while (src != end && !block_ahead<Dec, Enc>(src, end, dst, dst_end));
    }
}

template <class Dec, class Enc, Path P>
int convert(BUF* in, BUF* out, int flags)
{
    const uint8_t* const src_begin = bytes(in) + in->get;
    const uint8_t* const end = bytes(in) + in->put;
    uint8_t* const dst_begin = bytes(out) + out->put;
    const uint8_t* const dst_end = bytes(out) + out->size;
    const bool final = (flags & SICONV_FINAL) != 0;

    const uint8_t* src = src_begin;
    uint8_t* dst = dst_begin;
    int result = SICONV_DONE;
    while (src < end)
    {
        if constexpr (P != Path::Scalar)
        {
            fast_run<Dec, Enc, P>(src, end, dst, dst_end);
            if (src == end)
                break;
        }
        // One character by the full rules.
        const Decoded c = Dec::decode(src, left(src, end), final);
        if (c.length == 0)
        {
            result = SICONV_PARTIAL;
            break;
        }
        if (left(dst, dst_end) < Enc::length(c.cp))
        {
            result = SICONV_FULL;
            break;
        }
        dst += Enc::put(c.cp, dst);
        src += c.length;
    }
    buf_lose(in, left(src_begin, src));
    buf_gain(out, left(dst_begin, dst));
    return result;
}

using Utf16Le = Utf16Decoder<Order::Little>;
using Utf16Be = Utf16Decoder<Order::Big>;
using ToUtf16Le = Utf16Encoder<Order::Little>;
using ToUtf16Be = Utf16Encoder<Order::Big>;
using ToUtf32Le = Utf32Encoder<Order::Little>;
using ToUtf32Be = Utf32Encoder<Order::Big>;

} // namespace

// Every pair with a converter: name, from, to, decoder, encoder.
#define SICONV_PAIRS(X)                                                   \
    X(utf8_utf16, SICONV_UTF8, SICONV_UTF16, Utf8Decoder, ToUtf16Le)       \
    X(utf8_utf16be, SICONV_UTF8, SICONV_UTF16BE, Utf8Decoder, ToUtf16Be)   \
    X(utf8_utf32, SICONV_UTF8, SICONV_UTF32, Utf8Decoder, ToUtf32Le)       \
    X(utf8_utf32be, SICONV_UTF8, SICONV_UTF32BE, Utf8Decoder, ToUtf32Be)   \
    X(utf8_latin1, SICONV_UTF8, SICONV_LATIN1, Utf8Decoder, Latin1Encoder) \
    X(utf8_cp1252, SICONV_UTF8, SICONV_CP1252, Utf8Decoder, Cp1252Encoder) \
    X(utf16_utf8, SICONV_UTF16, SICONV_UTF8, Utf16Le, Utf8Encoder)         \
    X(utf16_latin1, SICONV_UTF16, SICONV_LATIN1, Utf16Le, Latin1Encoder)   \
    X(utf16_cp1252, SICONV_UTF16, SICONV_CP1252, Utf16Le, Cp1252Encoder)   \
    X(utf16be_utf8, SICONV_UTF16BE, SICONV_UTF8, Utf16Be, Utf8Encoder)     \
    X(utf16be_latin1, SICONV_UTF16BE, SICONV_LATIN1, Utf16Be, Latin1Encoder) \
    X(utf16be_cp1252, SICONV_UTF16BE, SICONV_CP1252, Utf16Be, Cp1252Encoder) \
    X(latin1_utf8, SICONV_LATIN1, SICONV_UTF8, Latin1Decoder, Utf8Encoder)   \
    X(latin1_utf16, SICONV_LATIN1, SICONV_UTF16, Latin1Decoder, ToUtf16Le)   \
    X(latin1_utf16be, SICONV_LATIN1, SICONV_UTF16BE, Latin1Decoder, ToUtf16Be) \
    X(latin1_utf32, SICONV_LATIN1, SICONV_UTF32, Latin1Decoder, ToUtf32Le)   \
    X(latin1_utf32be, SICONV_LATIN1, SICONV_UTF32BE, Latin1Decoder, ToUtf32Be) \
    X(latin1_cp1252, SICONV_LATIN1, SICONV_CP1252, Latin1Decoder, Cp1252Encoder) \
    X(cp1252_utf8, SICONV_CP1252, SICONV_UTF8, Cp1252Decoder, Utf8Encoder)   \
    X(cp1252_utf16, SICONV_CP1252, SICONV_UTF16, Cp1252Decoder, ToUtf16Le)   \
    X(cp1252_utf16be, SICONV_CP1252, SICONV_UTF16BE, Cp1252Decoder, ToUtf16Be) \
    X(cp1252_latin1, SICONV_CP1252, SICONV_LATIN1, Cp1252Decoder, Latin1Encoder)

#define SICONV_DEFINE(name, from, to, Dec, Enc) \
    int name(BUF* in, BUF* out, int flags) { return convert<Dec, Enc, Path::Widest>(in, out, flags); }
SICONV_PAIRS(SICONV_DEFINE)
#undef SICONV_DEFINE

namespace
{

struct ProcTables
{
    siconv_fn fast[SICONV_CODES][SICONV_CODES];
    siconv_fn sse[SICONV_CODES][SICONV_CODES];
    siconv_fn scalar[SICONV_CODES][SICONV_CODES];
};

constexpr ProcTables make_proc_tables()
{
    ProcTables t{};
#define SICONV_ENTRY(name, from, to, Dec, Enc) \
    t.fast[from][to] = &name;                  \
    t.sse[from][to] = &convert<Dec, Enc, Path::Sse>; \
    t.scalar[from][to] = &convert<Dec, Enc, Path::Scalar>;
    SICONV_PAIRS(SICONV_ENTRY)
#undef SICONV_ENTRY
    return t;
}

constexpr ProcTables proc_map = make_proc_tables();

// Quarter bytes of output per byte of input, rows from, columns to.
constexpr int size_map[SICONV_CODES][SICONV_CODES] = {
    {4, 8, 8, 16, 16, 4, 4},     // UTF-8
    {6, 4, 4, 8, 8, 2, 2},       // UTF-16
    {6, 4, 4, 8, 8, 2, 2},       // UTF-16BE
    {4, 4, 4, 4, 4, 1, 1},       // UTF-32
    {4, 4, 4, 4, 4, 1, 1},       // UTF-32BE
    {12, 8, 8, 16, 16, 4, 4},    // Latin-1
    {12, 8, 8, 16, 16, 4, 4},    // CP1252
};

} // namespace

siconv_fn siconv_proc(unsigned from, unsigned to)
{
    if (from >= SICONV_CODES || to >= SICONV_CODES)
        return nullptr;
    return proc_map.fast[from][to];
}

siconv_fn siconv_proc_sse(unsigned from, unsigned to)
{
    if (from >= SICONV_CODES || to >= SICONV_CODES)
        return nullptr;
    return proc_map.sse[from][to];
}

siconv_fn siconv_proc_scalar(unsigned from, unsigned to)
{
    if (from >= SICONV_CODES || to >= SICONV_CODES)
        return nullptr;
    return proc_map.scalar[from][to];
}

int siconv_size(unsigned from, unsigned to, int count)
{
    if (from >= SICONV_CODES || to >= SICONV_CODES || count < 0)
        return -1;
    // 64-bit so that a large count cannot wrap into a small, unsafe bound.
    const int64_t bound = (static_cast<int64_t>(size_map[from][to]) * count + 3) / 4;
    return bound > INT_MAX ? INT_MAX : static_cast<int>(bound);
}
