#include "UnicodeForms.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tavro {
namespace Support {
namespace UnicodeForms {

namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

inline bool IsSurrogate(uint32_t in_unit)
{
    return (in_unit & 0xF800) == 0xD800;
}
inline bool IsLead(uint32_t in_unit)
{
    return (in_unit & 0xFC00) == 0xD800;
}
inline bool IsTrail(uint32_t in_unit)
{
    return (in_unit & 0xFC00) == 0xDC00;
}

inline uint32_t Swap16(uint32_t in_unit)
{
    return ((in_unit & 0xFF) << 8) | (in_unit >> 8);
}

inline void Store32(uint8_t* out, uint32_t in_value, bool in_bigEndian)
{
    const uint32_t value = in_bigEndian ? __builtin_bswap32(in_value) : in_value;
    std::memcpy(out, &value, sizeof value);
}

inline uint32_t Load32(const uint8_t* in, bool in_bigEndian)
{
    uint32_t value;
    std::memcpy(&value, in, sizeof value);
    return in_bigEndian ? __builtin_bswap32(value) : value;
}

// The code point at text[i] and the units it takes; an unpaired surrogate is
// U+FFFD.
inline uint32_t CodePointAt(const char16_t* in_text, size_t in_count, size_t i, size_t& out_units)
{
    const uint32_t unit = in_text[i];
    out_units = 1;
    if (!IsSurrogate(unit))
    {
        return unit;
    }
    if (IsLead(unit) && i + 1 < in_count && IsTrail(in_text[i + 1]))
    {
        out_units = 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (in_text[i + 1] - 0xDC00u);
    }
    return REPLACEMENT;
}

#if defined(__SSE2__)

inline __m128i Load128(const void* in)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(in));
}
inline void Store128(void* out, __m128i in_value)
{
    _mm_storeu_si128(static_cast<__m128i*>(out), in_value);
}

// Whether any of the 8 units is a surrogate.
inline bool AnySurrogate8(__m128i in_units)
{
    const __m128i top = _mm_and_si128(in_units, _mm_set1_epi16(static_cast<short>(0xF800)));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(top, _mm_set1_epi16(static_cast<short>(0xD800)))) != 0;
}

inline __m128i SwapBytes16(__m128i in_units)
{
    return _mm_or_si128(_mm_slli_epi16(in_units, 8), _mm_srli_epi16(in_units, 8));
}

#endif

} // namespace

size_t SurrogateFreePrefix(const char16_t* in_text, size_t in_count)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= in_count; i += 8)
    {
        const __m128i top = _mm_and_si128(Load128(in_text + i), _mm_set1_epi16(static_cast<short>(0xF800)));
        const unsigned surrogates =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(top, _mm_set1_epi16(static_cast<short>(0xD800)))));
        if (surrogates != 0)
        {
            return i + static_cast<size_t>(__builtin_ctz(surrogates)) / 2;
        }
    }
#endif
    while (i < in_count && !IsSurrogate(in_text[i]))
    {
        ++i;
    }
    return i;
}

size_t AsciiPrefix(const uint8_t* in_bytes, size_t in_count)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= in_count; i += 16)
    {
        // The top bit of each byte.
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(Load128(in_bytes + i)));
        if (high != 0)
        {
            return i + static_cast<size_t>(__builtin_ctz(high));
        }
    }
#endif
    while (i < in_count && in_bytes[i] < 0x80)
    {
        ++i;
    }
    return i;
}

void WidenAscii(const uint8_t* in_bytes, size_t in_count, uint8_t* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= in_count; i += 16)
    {
        const __m128i bytes = Load128(in_bytes + i);
        Store128(out + 2 * i, _mm_unpacklo_epi8(bytes, zero));
        Store128(out + 2 * i + 16, _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < in_count; ++i)
    {
        out[2 * i] = in_bytes[i];
        out[2 * i + 1] = 0;
    }
}

size_t NarrowAsciiPrefix(const char16_t* in_text, size_t in_count, char* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= in_count; i += 16)
    {
        const __m128i low = Load128(in_text + i);
        const __m128i high = Load128(in_text + i + 8);
        const __m128i beyond = _mm_and_si128(_mm_or_si128(low, high), notAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, zero)) != 0xFFFF)
        {
            break;
        }
        Store128(out + i, _mm_packus_epi16(low, high));
    }
#endif
    for (; i < in_count && in_text[i] < 0x80; ++i)
    {
        out[i] = static_cast<char>(in_text[i]);
    }
    return i;
}

size_t ZeroUnit16(const uint8_t* in_bytes, size_t in_count)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= in_count; i += 8)
    {
        const unsigned zeros =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(Load128(in_bytes + 2 * i), zero)));
        if (zeros != 0)
        {
            return i + static_cast<size_t>(__builtin_ctz(zeros)) / 2;
        }
    }
#endif
    for (; i < in_count; ++i)
    {
        uint16_t unit;
        std::memcpy(&unit, in_bytes + 2 * i, sizeof unit);
        if (0 == unit)
        {
            return i;
        }
    }
    return i;
}

void WidenUnits(const char16_t* in_text, size_t in_count, uint8_t* out, bool in_bigEndian)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= in_count; i += 8, out += 32)
    {
        const __m128i units = Load128(in_text + i);
        if (in_bigEndian)
        {
            const __m128i swapped = SwapBytes16(units);
            Store128(out, _mm_unpacklo_epi16(zero, swapped));
            Store128(out + 16, _mm_unpackhi_epi16(zero, swapped));
        }
        else
        {
            Store128(out, _mm_unpacklo_epi16(units, zero));
            Store128(out + 16, _mm_unpackhi_epi16(units, zero));
        }
    }
#endif
    for (; i < in_count; ++i, out += 4)
    {
        Store32(out, in_text[i], in_bigEndian);
    }
}

void SwapUnits(const char16_t* in_text, size_t in_count, uint8_t* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= in_count; i += 8)
    {
        Store128(out + 2 * i, SwapBytes16(Load128(in_text + i)));
    }
#endif
    for (; i < in_count; ++i)
    {
        out[2 * i] = static_cast<uint8_t>(in_text[i] >> 8);
        out[2 * i + 1] = static_cast<uint8_t>(in_text[i]);
    }
}

size_t EncodeUtf32(const char16_t* in_text, size_t in_count, uint8_t* out, bool in_bigEndian)
{
    uint8_t* const start = out;
    size_t i = 0;
    while (i < in_count)
    {
        const size_t run = SurrogateFreePrefix(in_text + i, in_count - i);
        WidenUnits(in_text + i, run, out, in_bigEndian);
        i += run;
        out += 4 * run;
        if (i == in_count)
        {
            break;
        }
        size_t units = 1;
        Store32(out, CodePointAt(in_text, in_count, i, units), in_bigEndian);
        out += 4;
        i += units;
    }
    return static_cast<size_t>(out - start);
}

size_t EncodeUtf16Swapped(const char16_t* in_text, size_t in_count, uint8_t* out)
{
    size_t i = 0;
    while (i < in_count)
    {
        const size_t run = SurrogateFreePrefix(in_text + i, in_count - i);
        SwapUnits(in_text + i, run, out + 2 * i);
        i += run;
        if (i == in_count)
        {
            break;
        }
        size_t units = 1;
        const uint32_t codePoint = CodePointAt(in_text, in_count, i, units);
        if (units == 2)
        {
            SwapUnits(in_text + i, 2, out + 2 * i); // a pair stays a pair
        }
        else
        {
            const char16_t replacement = static_cast<char16_t>(codePoint);
            SwapUnits(&replacement, 1, out + 2 * i);
        }
        i += units;
    }
    return 2 * in_count;
}

uint64_t Utf8Length(const char16_t* in_text, size_t in_count)
{
    uint64_t length = 0;
    size_t i = 0;
    while (i < in_count)
    {
#if defined(__SSE2__)
        // 8 units without surrogates: 1, 2 or 3 bytes each, counted by
        // comparing against the two thresholds.
        const __m128i below80 = _mm_set1_epi16(static_cast<short>(0x0080));
        const __m128i below800 = _mm_set1_epi16(static_cast<short>(0x0800));
        const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
        for (; i + 8 <= in_count; i += 8)
        {
            const __m128i units = Load128(in_text + i);
            if (AnySurrogate8(units))
            {
                break;
            }
            // Unsigned compares through the sign bias: each comparison that
            // holds takes one byte off the 3 of the widest form.
            const __m128i biased = _mm_xor_si128(units, bias);
            const __m128i small = _mm_cmplt_epi16(biased, _mm_xor_si128(below80, bias));
            const __m128i middle = _mm_cmplt_epi16(biased, _mm_xor_si128(below800, bias));
            const unsigned fewer =
                static_cast<unsigned>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(small)))) +
                static_cast<unsigned>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(middle))));
            length += 24 - fewer / 2;
        }
        if (i == in_count)
        {
            break;
        }
#endif
        size_t units = 1;
        const uint32_t codePoint = CodePointAt(in_text, in_count, i, units);
        length += codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
        i += units;
    }
    return length;
}

uint64_t Utf32Length(const char16_t* in_text, size_t in_count)
{
    uint64_t length = 0;
    size_t i = 0;
    while (i < in_count)
    {
        size_t units = 1;
        CodePointAt(in_text, in_count, i, units);
        length += 4;
        i += units;
    }
    return length;
}

size_t DecodeUtf32(const uint8_t* in_bytes, size_t in_length, bool in_bigEndian, char16_t* out)
{
    char16_t* const start = out;
    const size_t whole = in_length / 4;
    size_t i = 0;
    while (i < whole)
    {
#if defined(__SSE2__)
        // 8 code points below U+D800 (or from U+E000 to U+FFFF): their low
        // halves are the units.
        const __m128i bias = _mm_set1_epi32(static_cast<int>(0x80000000u));
        for (; i + 8 <= whole; i += 8, out += 8)
        {
            __m128i a = Load128(in_bytes + 4 * i);
            __m128i b = Load128(in_bytes + 4 * i + 16);
            if (in_bigEndian)
            {
                // Byte-reverse each 32-bit value: swap the halves, then the bytes.
                a = SwapBytes16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xB1), 0xB1));
                b = SwapBytes16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(b, 0xB1), 0xB1));
            }
            const __m128i limit = _mm_set1_epi32(static_cast<int>(0x80010000u)); // U+10000, biased
            const __m128i inBmp = _mm_and_si128(_mm_cmplt_epi32(_mm_xor_si128(a, bias), limit),
                                                _mm_cmplt_epi32(_mm_xor_si128(b, bias), limit));
            if (_mm_movemask_epi8(inBmp) != 0xFFFF)
            {
                break;
            }
            // Keep the low halves: shift them to the sign-extended form packs wants.
            const __m128i lowA = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
            const __m128i lowB = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
            const __m128i units = _mm_packs_epi32(lowA, lowB);
            if (AnySurrogate8(units))
            {
                break;
            }
            Store128(out, units);
        }
        if (i == whole)
        {
            break;
        }
#endif
        const uint32_t value = Load32(in_bytes + 4 * i, in_bigEndian);
        if (value >= 0x10000 && value <= 0x10FFFF)
        {
            *out++ = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        }
        else
        {
            *out++ = (value > 0x10FFFF || IsSurrogate(value)) ? REPLACEMENT : static_cast<char16_t>(value);
        }
        ++i;
    }
    if (in_length % 4 != 0)
    {
        *out++ = REPLACEMENT; // a cut last unit
    }
    return static_cast<size_t>(out - start);
}

size_t DecodeUtf16Swapped(const uint8_t* in_bytes, size_t in_length, char16_t* out)
{
    char16_t* const start = out;
    const size_t whole = in_length / 2;
    size_t i = 0;
    while (i < whole)
    {
#if defined(__SSE2__)
        for (; i + 8 <= whole; i += 8, out += 8)
        {
            const __m128i units = SwapBytes16(Load128(in_bytes + 2 * i));
            if (AnySurrogate8(units))
            {
                break;
            }
            Store128(out, units);
        }
        if (i == whole)
        {
            break;
        }
#endif
        const uint32_t unit = Swap16(static_cast<uint32_t>(in_bytes[2 * i]) | (in_bytes[2 * i + 1] << 8));
        if (!IsSurrogate(unit))
        {
            *out++ = static_cast<char16_t>(unit);
            ++i;
            continue;
        }
        if (IsLead(unit) && i + 1 == whole && in_length % 2 != 0)
        {
            // A lead cut with the byte after it: one character cut short.
            *out++ = REPLACEMENT;
            return static_cast<size_t>(out - start);
        }
        if (IsLead(unit) && i + 1 < whole)
        {
            const uint32_t next = Swap16(static_cast<uint32_t>(in_bytes[2 * i + 2]) | (in_bytes[2 * i + 3] << 8));
            if (IsTrail(next))
            {
                *out++ = static_cast<char16_t>(unit);
                *out++ = static_cast<char16_t>(next);
                i += 2;
                continue;
            }
        }
        *out++ = REPLACEMENT;
        ++i;
    }
    if (in_length % 2 != 0)
    {
        *out++ = REPLACEMENT; // a cut last unit
    }
    return static_cast<size_t>(out - start);
}

} // namespace UnicodeForms
} // namespace Support
} // namespace Tavro
