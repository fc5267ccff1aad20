// The byte converters: one generic loop over a decoder and an encoder, with a
// block fast path for runs of plain ASCII. The fast path only ever takes whole
// blocks that the one-character path would convert the same way, so results
// do not depend on it.
#include "Tools/siconv.h"

#include <climits>
#include <cstring>

#include "siconv_codecs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace siconv_detail;

namespace
{

constexpr size_t kBlock = 16; // ASCII characters per fast-path step

inline uint8_t* bytes(BUF* buf) { return reinterpret_cast<uint8_t*>(buf->data); }

#if defined(__SSE2__)

inline __m128i load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store128(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline bool ascii_bytes16(const uint8_t* p) { return _mm_movemask_epi8(load128(p)) == 0; }

// Spreads 16 ASCII bytes to 16 characters of the encoder's form.
template <class Enc>
inline void widen_ascii16(const uint8_t* src, uint8_t* dst)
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

// 16 UTF-16 units (32 bytes): when all are below U+0080, writes them as 16
// bytes and answers true.
template <Order O>
inline bool narrow_ascii16(const uint8_t* src, uint8_t* dst)
{
    const __m128i a = load128(src);
    const __m128i b = load128(src + 16);
    // A unit is ASCII when its high byte is 0 and its low byte below 0x80.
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

#else // portable blocks

inline bool ascii_bytes16(const uint8_t* p)
{
    uint64_t w[2];
    std::memcpy(w, p, sizeof w);
    return ((w[0] | w[1]) & 0x8080808080808080ull) == 0;
}

template <class Enc>
inline void widen_ascii16(const uint8_t* src, uint8_t* dst)
{
    for (size_t i = 0; i < kBlock; ++i)
        Enc::put(src[i], dst + i * Enc::kAsciiWidth);
}

template <Order O>
inline bool narrow_ascii16(const uint8_t* src, uint8_t* dst)
{
    for (size_t i = 0; i < kBlock; ++i)
        if (load16(src + 2 * i, O) >= 0x80)
            return false;
    for (size_t i = 0; i < kBlock; ++i)
        dst[i] = static_cast<uint8_t>(load16(src + 2 * i, O));
    return true;
}

#endif

template <class Dec>
constexpr bool kUtf16Input = Dec::kUnit == 2;

// Converts whole blocks of 16 ASCII characters while they last and fit.
template <class Dec, class Enc>
inline void ascii_blocks(const uint8_t*& src, const uint8_t* end, uint8_t*& dst, const uint8_t* dst_end)
{
    constexpr size_t in_step = kBlock * Dec::kUnit;
    constexpr size_t out_step = kBlock * Enc::kAsciiWidth;
    if constexpr (kUtf16Input<Dec>)
    {
        static_assert(Enc::kAsciiWidth == 1, "UTF-16 input converts only to byte encodings");
        while (static_cast<size_t>(end - src) >= in_step && static_cast<size_t>(dst_end - dst) >= out_step &&
               narrow_ascii16<Dec::kOrder>(src, dst))
        {
            src += in_step;
            dst += out_step;
        }
    }
    else
    {
        while (static_cast<size_t>(end - src) >= in_step && static_cast<size_t>(dst_end - dst) >= out_step &&
               ascii_bytes16(src))
        {
            widen_ascii16<Enc>(src, dst);
            src += in_step;
            dst += out_step;
        }
    }
}

template <class Dec, class Enc, bool Fast>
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
        if constexpr (Fast)
        {
            ascii_blocks<Dec, Enc>(src, end, dst, dst_end);
            if (src == end)
                break;
        }
        const Decoded c = Dec::decode(src, static_cast<size_t>(end - src), final);
        if (c.length == 0)
        {
            result = SICONV_PARTIAL;
            break;
        }
        if (static_cast<size_t>(dst_end - dst) < Enc::length(c.cp))
        {
            result = SICONV_FULL;
            break;
        }
        dst += Enc::put(c.cp, dst);
        src += c.length;
    }
    buf_lose(in, static_cast<size_t>(src - src_begin));
    buf_gain(out, static_cast<size_t>(dst - dst_begin));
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
    int name(BUF* in, BUF* out, int flags) { return convert<Dec, Enc, true>(in, out, flags); }
SICONV_PAIRS(SICONV_DEFINE)
#undef SICONV_DEFINE

namespace
{

struct ProcTables
{
    siconv_fn fast[SICONV_CODES][SICONV_CODES];
    siconv_fn scalar[SICONV_CODES][SICONV_CODES];
};

constexpr ProcTables make_proc_tables()
{
    ProcTables t{};
#define SICONV_ENTRY(name, from, to, Dec, Enc) \
    t.fast[from][to] = &name;                  \
    t.scalar[from][to] = &convert<Dec, Enc, false>;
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
