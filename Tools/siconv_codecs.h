// Character decoders and encoders of the byte converters (private to
// siconv.cpp). A decoder reads one character from the front of the input; an
// encoder writes one. The converters pair them up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace siconv_detail
{

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr uint8_t SUB = 0x1A;

enum class Order { Little, Big };

// One decoded character: its code point and the bytes it used. A length of 0
// means the input ends inside the character and more input may complete it.
struct Decoded
{
    char32_t cp;
    size_t length;
};

constexpr Decoded NEED_MORE{0, 0};

// ---------------------------------------------------------------------------
// Windows-1252. The five bytes the code page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, so that any
// byte survives a round trip through Unicode.
constexpr char32_t ms2u[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// Reverse tables over the three dense Unicode ranges that ms2u maps into,
// generated from ms2u so the two directions cannot disagree.
template <size_t N>
constexpr std::array<uint8_t, N> cp1252_reverse_range(char32_t first)
{
    std::array<uint8_t, N> table{};
    for (size_t i = 0; i < N; ++i)
        table[i] = SUB;
    for (size_t b = 0; b < 32; ++b)
        if (ms2u[b] >= first && ms2u[b] < first + N)
            table[ms2u[b] - first] = static_cast<uint8_t>(0x80 + b);
    return table;
}

constexpr auto u0080_ms = cp1252_reverse_range<0x20>(0x0080);
constexpr auto u0150_ms = cp1252_reverse_range<0x2F>(0x0150);
constexpr auto u2010_ms = cp1252_reverse_range<0x2B>(0x2010);

constexpr uint8_t cp1252_byte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<uint8_t>(cp);
    if (cp <= 0x9F)
        return u0080_ms[cp - 0x80];
    if (cp >= 0x0150 && cp <= 0x017E)
        return u0150_ms[cp - 0x0150];
    if (cp >= 0x2010 && cp <= 0x203A)
        return u2010_ms[cp - 0x2010];
    switch (cp)
    {
        case 0x0192: return 0x83;
        case 0x02C6: return 0x88;
        case 0x02DC: return 0x98;
        case 0x20AC: return 0x80;
        case 0x2122: return 0x99;
        default: return SUB;
    }
}

// Every byte of the code page must come back from its code point.
constexpr bool cp1252_tables_agree()
{
    for (unsigned b = 0; b < 32; ++b)
        if (cp1252_byte(ms2u[b]) != 0x80 + b)
            return false;
    return true;
}
static_assert(cp1252_tables_agree(), "CP1252 reverse tables disagree with ms2u");

// ---------------------------------------------------------------------------
// Byte access.

inline uint16_t load16(const uint8_t* p, Order order)
{
    return order == Order::Little ? static_cast<uint16_t>(p[0] | (p[1] << 8))
                                  : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline void store16(uint8_t* p, uint32_t unit, Order order)
{
    if (order == Order::Little)
    {
        p[0] = static_cast<uint8_t>(unit);
        p[1] = static_cast<uint8_t>(unit >> 8);
    }
    else
    {
        p[0] = static_cast<uint8_t>(unit >> 8);
        p[1] = static_cast<uint8_t>(unit);
    }
}

inline void store32(uint8_t* p, char32_t cp, Order order)
{
    for (int i = 0; i < 4; ++i)
    {
        const int shift = order == Order::Little ? 8 * i : 8 * (3 - i);
        p[i] = static_cast<uint8_t>(cp >> shift);
    }
}

// ---------------------------------------------------------------------------
// Decoders. kUnit is the input code-unit size, used by the block fast paths.

inline bool utf8_continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length a lead byte announces (0xC0 to 0xFE); sequences of five to seven
// bytes are read whole only to be replaced.
inline size_t utf8_announced_length(uint8_t lead)
{
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    if (lead < 0xFE) return 6;
    return 7;
}

inline char32_t utf8_value(const uint8_t* p, size_t length)
{
    switch (length)
    {
        case 2:
        {
            const char32_t cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            return cp < 0x80 ? REPLACEMENT : cp;
        }
        case 3:
        {
            const char32_t cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            return (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) ? REPLACEMENT : cp;
        }
        case 4:
        {
            const char32_t cp = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) |
                                ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            return (cp < 0x10000 || cp > 0x10FFFF) ? REPLACEMENT : cp;
        }
        default: return REPLACEMENT; // five to seven bytes: never a character
    }
}

struct Utf8Decoder
{
    static constexpr size_t kUnit = 1;

    static Decoded decode(const uint8_t* p, size_t available, bool final)
    {
        const uint8_t lead = p[0];
        if (lead < 0x80)
            return {lead, 1};
        if (lead < 0xC0 || lead == 0xFF)
            return {REPLACEMENT, 1};
        const size_t announced = utf8_announced_length(lead);
        size_t seen = 1;
        while (seen < announced && seen < available && utf8_continuation(p[seen]))
            ++seen;
        if (seen == announced)
            return {utf8_value(p, announced), announced};
        if (seen == available && !final)
            return NEED_MORE;
        // Cut short by the end of the input or by a byte that cannot continue
        // it: the bytes seen become one replacement, and decoding resumes at
        // the byte that stopped it.
        return {REPLACEMENT, seen};
    }

    // The common characters (ASCII, whole and valid 2- and 3-byte sequences)
    // with one test of the lead and one of all continuation bytes. Anything
    // else, including input that ends inside a character, answers false and
    // is left to decode().
    static bool quick(const uint8_t* p, size_t available, Decoded& out)
    {
        const uint32_t lead = p[0];
        if (lead < 0x80)
        {
            out = {lead, 1};
            return true;
        }
        if (lead - 0xC2 < 0x1E) // C2 to DF: two bytes, never overlong
        {
            if (available < 2 || (p[1] & 0xC0) != 0x80)
                return false;
            out = {((lead & 0x1F) << 6) | (p[1] & 0x3Fu), 2};
            return true;
        }
        if ((lead & 0xF0) == 0xE0)
        {
            if (available < 3)
                return false;
            const uint32_t tail = p[1] | (p[2] << 8);
            if ((tail & 0xC0C0) != 0x8080)
                return false;
            const char32_t cp = ((lead & 0x0F) << 12) | ((tail & 0x3F) << 6) | ((tail >> 8) & 0x3F);
            // Overlong forms and surrogates are replaced by decode().
            if (cp < 0x800 || (cp & 0xF800) == 0xD800)
                return false;
            out = {cp, 3};
            return true;
        }
        return false;
    }
};

template <Order O>
struct Utf16Decoder
{
    static constexpr size_t kUnit = 2;
    static constexpr Order kOrder = O;

    static Decoded decode(const uint8_t* p, size_t available, bool final)
    {
        if (available < 2)
            return NEED_MORE; // a lone byte is never consumed, even at the end
        const char32_t unit = load16(p, O);
        if (unit < 0xD800 || unit > 0xDFFF)
            return {unit, 2};
        if (unit >= 0xDC00)
            return {REPLACEMENT, 2}; // low surrogate alone
        if (available < 4)
            return final ? Decoded{REPLACEMENT, 2} : NEED_MORE;
        const char32_t low = load16(p + 2, O);
        if (low < 0xDC00 || low > 0xDFFF)
            return {REPLACEMENT, 2};
        return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 4};
    }

    // Whole characters only; lone surrogates and cut input go to decode().
    static bool quick(const uint8_t* p, size_t available, Decoded& out)
    {
        if (available < 2)
            return false;
        const char32_t unit = load16(p, O);
        if ((unit & 0xF800) != 0xD800)
        {
            out = {unit, 2};
            return true;
        }
        if (unit >= 0xDC00 || available < 4)
            return false;
        const char32_t low = load16(p + 2, O);
        if ((low & 0xFC00) != 0xDC00)
            return false;
        out = {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 4};
        return true;
    }
};

struct Latin1Decoder
{
    static constexpr size_t kUnit = 1;
    static Decoded decode(const uint8_t* p, size_t, bool) { return {p[0], 1}; }
    static bool quick(const uint8_t* p, size_t, Decoded& out)
    {
        out = {p[0], 1};
        return true;
    }
};

struct Cp1252Decoder
{
    static constexpr size_t kUnit = 1;
    static Decoded decode(const uint8_t* p, size_t, bool)
    {
        const uint8_t byte = p[0];
        return {(byte >= 0x80 && byte <= 0x9F) ? ms2u[byte - 0x80] : byte, 1};
    }
    static bool quick(const uint8_t* p, size_t available, Decoded& out)
    {
        out = decode(p, available, true);
        return true;
    }
};

// ---------------------------------------------------------------------------
// Encoders. kAsciiWidth is the output bytes of one ASCII character.

struct Utf8Encoder
{
    static constexpr size_t kAsciiWidth = 1;

    static size_t length(char32_t cp)
    {
        return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    }

    static size_t put(char32_t cp, uint8_t* out)
    {
        if (cp < 0x80)
        {
            out[0] = static_cast<uint8_t>(cp);
            return 1;
        }
        if (cp < 0x800)
        {
            out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
            out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            return 2;
        }
        if (cp < 0x10000)
        {
            out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
            out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            return 3;
        }
        out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
        out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        return 4;
    }
};

template <Order O>
struct Utf16Encoder
{
    static constexpr size_t kAsciiWidth = 2;
    static constexpr Order kOrder = O;

    static size_t length(char32_t cp) { return cp < 0x10000 ? 2 : 4; }

    static size_t put(char32_t cp, uint8_t* out)
    {
        if (cp < 0x10000)
        {
            store16(out, cp, O);
            return 2;
        }
        const char32_t v = cp - 0x10000;
        store16(out, 0xD800 + (v >> 10), O);
        store16(out + 2, 0xDC00 + (v & 0x3FF), O);
        return 4;
    }
};

template <Order O>
struct Utf32Encoder
{
    static constexpr size_t kAsciiWidth = 4;
    static constexpr Order kOrder = O;

    static size_t length(char32_t) { return 4; }
    static size_t put(char32_t cp, uint8_t* out)
    {
        store32(out, cp, O);
        return 4;
    }
};

struct Latin1Encoder
{
    static constexpr size_t kAsciiWidth = 1;
    static size_t length(char32_t) { return 1; }
    static size_t put(char32_t cp, uint8_t* out)
    {
        out[0] = cp <= 0xFF ? static_cast<uint8_t>(cp) : SUB;
        return 1;
    }
};

struct Cp1252Encoder
{
    static constexpr size_t kAsciiWidth = 1;
    static size_t length(char32_t) { return 1; }
    static size_t put(char32_t cp, uint8_t* out)
    {
        out[0] = cp1252_byte(cp);
        return 1;
    }
};

} // namespace siconv_detail
