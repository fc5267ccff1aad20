// Byte converters: decoding rules, stopping rules, the single-byte tables, and
// ICU as the oracle for valid text.
#include "Tools/siconv.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

struct Outcome
{
    int result;
    size_t consumed;
    Bytes out;

    bool operator==(const Outcome& o) const
    {
        return result == o.result && consumed == o.consumed && out == o.out;
    }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    os << "{result " << o.result << ", consumed " << o.consumed << ", out";
    for (uint8_t b : o.out)
        os << ' ' << std::hex << int(b) << std::dec;
    return os << '}';
}

// Runs one converter over mapped buffers of exactly the given sizes, so that
// the sanitizer build catches any write past the room.
Outcome run(siconv_fn fn, const Bytes& input, int flags, size_t room = 4096)
{
    std::vector<char> in(input.begin(), input.end());
    std::vector<char> out(room);
    BUF ib;
    BUF ob;
    buf_init_mapped(&ib, in.data(), in.size());
    buf_gain(&ib, in.size());
    buf_init_mapped(&ob, out.data(), out.size());
    const int result = fn(&ib, &ob, flags);
    EXPECT_LE(ib.get, ib.put);
    EXPECT_LE(ob.put, ob.size);
    return {result, ib.get, Bytes(out.begin(), out.begin() + static_cast<ptrdiff_t>(ob.put))};
}

Bytes utf16le(std::initializer_list<uint16_t> units)
{
    Bytes b;
    for (uint16_t u : units)
    {
        b.push_back(static_cast<uint8_t>(u));
        b.push_back(static_cast<uint8_t>(u >> 8));
    }
    return b;
}

Bytes swap16(Bytes b)
{
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        std::swap(b[i], b[i + 1]);
    return b;
}

Bytes utf32le(std::initializer_list<char32_t> cps)
{
    Bytes b;
    for (char32_t c : cps)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(c >> (8 * i)));
    return b;
}

// ---------------------------------------------------------------------------
// UTF-8 decoding, observed through UTF-32 output (one unit per character).

struct Utf8Case
{
    const char* name;
    Bytes input;
    int flags;
    int result;
    size_t consumed;
    std::vector<char32_t> chars;
};

TEST(SiconvUtf8Decode, EdgeCases)
{
    const Utf8Case cases[] = {
        {"euro", {0xE2, 0x82, 0xAC}, 0, 0, 3, {0x20AC}},
        {"four-byte", {0xF0, 0x9F, 0x98, 0x80}, 0, 0, 4, {0x1F600}},
        {"largest", {0xF4, 0x8F, 0xBF, 0xBF}, 0, 0, 4, {0x10FFFF}},
        {"below surrogates", {0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80}, 0, 0, 6, {0xD7FF, 0xE000}},
        {"overlong two-byte NUL", {0xC0, 0x80}, 0, 0, 2, {0xFFFD}},
        {"overlong three-byte", {0xE0, 0x9F, 0xBF}, 0, 0, 3, {0xFFFD}},
        {"overlong four-byte", {0xF0, 0x8F, 0xBF, 0xBF}, 0, 0, 4, {0xFFFD}},
        {"surrogate", {0xED, 0xA0, 0x80}, 0, 0, 3, {0xFFFD}},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, 0, 0, 4, {0xFFFD}},
        {"five-byte form is one replacement", {0xF8, 0x88, 0x80, 0x80, 0x80, 0x41}, 0, 0, 6, {0xFFFD, 'A'}},
        {"six-byte form", {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, 0, 0, 6, {0xFFFD}},
        {"seven-byte form", {0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 0, 0, 7, {0xFFFD}},
        {"stray continuation and FF", {0x80, 0xBF, 0xFF, 0x41}, 0, 0, 4, {0xFFFD, 0xFFFD, 0xFFFD, 'A'}},
        {"cut by ASCII", {0xE2, 0x41}, 0, 0, 2, {0xFFFD, 'A'}},
        {"cut by a new lead", {0xF0, 0x9F, 0xE2, 0x82, 0xAC}, 0, 0, 5, {0xFFFD, 0x20AC}},
        {"truncated, more to come", {0x41, 0xE2, 0x82}, 0, -2, 1, {'A'}},
        {"truncated, final", {0x41, 0xE2, 0x82}, SICONV_FINAL, 0, 3, {'A', 0xFFFD}},
        {"truncated four-byte, more to come", {0xF0, 0x9F, 0x98}, 0, -2, 0, {}},
        {"truncated five-byte form, more to come", {0xF8, 0x88}, 0, -2, 0, {}},
        {"lone lead, final", {0xC3}, SICONV_FINAL, 0, 1, {0xFFFD}},
        {"empty", {}, SICONV_FINAL, 0, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes expected;
        for (char32_t ch : c.chars)
        {
            const Bytes unit = utf32le({ch});
            expected.insert(expected.end(), unit.begin(), unit.end());
        }
        EXPECT_EQ(run(utf8_utf32, c.input, c.flags), (Outcome{c.result, c.consumed, expected}));
        // The fast and the one-character paths agree on every case.
        EXPECT_EQ(run(siconv_proc_scalar(SICONV_UTF8, SICONV_UTF32), c.input, c.flags),
                  run(utf8_utf32, c.input, c.flags));
    }
}

TEST(SiconvUtf8Decode, Utf16OutputWritesPairsAndStopsWholeCharacters)
{
    EXPECT_EQ(run(utf8_utf16, {0xE2, 0x82, 0xAC}, 0), (Outcome{0, 3, utf16le({0x20AC})}));
    EXPECT_EQ(run(utf8_utf16, {0xF0, 0x9F, 0x98, 0x80}, 0), (Outcome{0, 4, utf16le({0xD83D, 0xDE00})}));
    EXPECT_EQ(run(utf8_utf16, {0xC0, 0x80}, 0), (Outcome{0, 2, utf16le({0xFFFD})}));
    EXPECT_EQ(run(utf8_utf16be, {0xF0, 0x9F, 0x98, 0x80}, 0), (Outcome{0, 4, swap16(utf16le({0xD83D, 0xDE00}))}));

    // A pair needs four bytes: with three left, the character stays unread.
    EXPECT_EQ(run(utf8_utf16, {0x41, 0xF0, 0x9F, 0x98, 0x80}, SICONV_FINAL, 5), (Outcome{-3, 1, utf16le({'A'})}));
    EXPECT_EQ(run(utf8_utf32be, {0x41, 0xC3, 0xA9}, 0, 7), (Outcome{-3, 1, Bytes{0, 0, 0, 0x41}}));
    EXPECT_EQ(run(utf8_latin1, {0x41, 0x42}, 0, 0), (Outcome{-3, 0, {}}));
}

// ---------------------------------------------------------------------------
// UTF-16 decoding, observed through UTF-8 output.

TEST(SiconvUtf16Decode, SurrogatesAndOddBytes)
{
    struct Case
    {
        const char* name;
        Bytes input;
        int flags;
        Outcome expected;
    };
    const Case cases[] = {
        {"pair", utf16le({0xD83D, 0xDE00}), 0, {0, 4, {0xF0, 0x9F, 0x98, 0x80}}},
        {"low surrogate alone", utf16le({0xDC00, 0x41}), 0, {0, 4, {0xEF, 0xBF, 0xBD, 0x41}}},
        {"high surrogate then a plain unit", utf16le({0xD800, 0x41}), 0, {0, 4, {0xEF, 0xBF, 0xBD, 0x41}}},
        {"high surrogate then high surrogate, final",
         utf16le({0xD800, 0xD800}),
         SICONV_FINAL,
         {0, 4, {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}}},
        {"high surrogate at the end, more to come", utf16le({0x41, 0xD83D}), 0, {-2, 2, {0x41}}},
        {"high surrogate at the end, final", utf16le({0x41, 0xD83D}), SICONV_FINAL, {0, 4, {0x41, 0xEF, 0xBF, 0xBD}}},
        // A lone byte is never consumed, not even by a final call.
        {"odd byte", {0x41, 0, 0x42, 0, 0x43}, 0, {-2, 4, {0x41, 0x42}}},
        {"odd byte, final", {0x41, 0, 0x42, 0, 0x43}, SICONV_FINAL, {-2, 4, {0x41, 0x42}}},
        {"high surrogate and an odd byte, final",
         {0x3D, 0xD8, 0x00},
         SICONV_FINAL,
         {-2, 2, {0xEF, 0xBF, 0xBD}}},
        {"two-byte and three-byte forms", utf16le({0xE9, 0x20AC}), 0, {0, 4, {0xC3, 0xA9, 0xE2, 0x82, 0xAC}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(utf16_utf8, c.input, c.flags), c.expected);
        // The big-endian input reads the same units from swapped bytes (the
        // odd trailing byte is not part of any unit and stays in place).
        Bytes be = swap16(c.input);
        EXPECT_EQ(run(utf16be_utf8, be, c.flags), c.expected);
    }
}

TEST(SiconvUtf16Decode, BigEndianOddByteIsReportedAsIncomplete)
{
    // The trailing byte stays unread, so the call must not claim that all
    // input was converted.
    const Outcome o = run(utf16be_utf8, {0, 0x41, 0, 0x42, 0}, SICONV_FINAL);
    EXPECT_EQ(o, (Outcome{-2, 4, {0x41, 0x42}}));
}

// ---------------------------------------------------------------------------
// Single-byte encodings.

TEST(SiconvSingleByte, DocumentedMappings)
{
    EXPECT_EQ(run(utf16_latin1, utf16le({0xE9, 0x20AC, 0xFFFD, 0x100}), 0), (Outcome{0, 8, {0xE9, 0x1A, 0x1A, 0x1A}}));
    EXPECT_EQ(run(utf16_cp1252, utf16le({0x20AC, 0x81, 0x80, 0x152, 0x2122, 0xFFFD, 0xE9}), 0),
              (Outcome{0, 14, {0x80, 0x81, 0x1A, 0x8C, 0x99, 0x1A, 0xE9}}));
    EXPECT_EQ(run(cp1252_utf8, {0x80}, 0), (Outcome{0, 1, {0xE2, 0x82, 0xAC}}));
    EXPECT_EQ(run(latin1_cp1252, {0x80, 0x81, 0x9F, 0xA0, 0x41}, 0), (Outcome{0, 5, {0x1A, 0x81, 0x1A, 0xA0, 0x41}}));
    EXPECT_EQ(run(cp1252_latin1, {0x9D, 0x85, 0xFF}, 0), (Outcome{0, 3, {0x9D, 0x1A, 0xFF}}));
    EXPECT_EQ(run(latin1_utf16be, {0xE9, 0x41}, 0), (Outcome{0, 2, {0, 0xE9, 0, 0x41}}));
    EXPECT_EQ(run(latin1_utf32be, {0xFF}, 0), (Outcome{0, 1, {0, 0, 0, 0xFF}}));
    // Never incomplete, whatever the flags.
    EXPECT_EQ(run(cp1252_utf16, {0x9F}, 0), (Outcome{0, 1, utf16le({0x178})}));
}

// ICU converts one code page's bytes to UTF-16 units.
std::u16string icu_to_unicode(const char* codepage, const Bytes& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    std::u16string out(bytes.size() * 2 + 8, u'\0');
    const int32_t n = ucnv_convert("UTF-16LE", codepage, reinterpret_cast<char*>(out.data()),
                                   static_cast<int32_t>(out.size() * 2), reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<int32_t>(bytes.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<size_t>(n) / 2);
    return out;
}

// ICU's byte for one BMP code point, 0x1A when the code page has none.
class IcuEncoder
{
public:
    explicit IcuEncoder(const char* codepage)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_conv = ucnv_open(codepage, &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        ucnv_setSubstChars(m_conv, "\x1A", 1, &status);
        ucnv_setFallback(m_conv, false);
    }
    ~IcuEncoder() { ucnv_close(m_conv); }
    IcuEncoder(const IcuEncoder&) = delete;
    IcuEncoder& operator=(const IcuEncoder&) = delete;

    Bytes encode(const std::u16string& text)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::string out(text.size() * 4 + 8, '\0');
        ucnv_reset(m_conv);
        const int32_t n = ucnv_fromUChars(m_conv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                          static_cast<int32_t>(text.size()), &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        return Bytes(out.begin(), out.begin() + n);
    }

private:
    UConverter* m_conv = nullptr;
};

Bytes to_bytes(const std::u16string& s)
{
    Bytes b;
    for (char16_t u : s)
    {
        b.push_back(static_cast<uint8_t>(u));
        b.push_back(static_cast<uint8_t>(u >> 8));
    }
    return b;
}

TEST(SiconvSingleByte, AllBytesDecodeAsIcuDoes)
{
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    EXPECT_EQ(run(latin1_utf16, all, 0).out, to_bytes(icu_to_unicode("ISO-8859-1", all)));
    EXPECT_EQ(run(cp1252_utf16, all, 0).out, to_bytes(icu_to_unicode("windows-1252", all)));
}

TEST(SiconvSingleByte, BmpEncodesAsIcuDoes)
{
    // Every BMP code point outside the surrogates, in one string.
    std::u16string bmp;
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            bmp.push_back(static_cast<char16_t>(c));
    const Bytes units = to_bytes(bmp);
    for (auto [fn, codepage] : {std::pair{utf16_latin1, "ISO-8859-1"}, std::pair{utf16_cp1252, "windows-1252"}})
    {
        SCOPED_TRACE(codepage);
        IcuEncoder icu(codepage);
        const Outcome ours = run(fn, units, SICONV_FINAL, bmp.size());
        ASSERT_EQ(ours.result, 0);
        ASSERT_EQ(ours.out.size(), bmp.size());
        for (size_t i = 0; i < bmp.size(); ++i)
        {
            const Bytes theirs = icu.encode(std::u16string(1, bmp[i]));
            // ICU drops unmappable default-ignorable characters (U+200B,
            // U+FEFF, ...) where this layer writes its substitute.
            if (theirs.empty())
            {
                ASSERT_TRUE(u_hasBinaryProperty(bmp[i], UCHAR_DEFAULT_IGNORABLE_CODE_POINT));
                ASSERT_EQ(ours.out[i], 0x1A) << "U+" << std::hex << int(bmp[i]);
                continue;
            }
            ASSERT_EQ(theirs.size(), 1u);
            ASSERT_EQ(ours.out[i], theirs[0]) << "U+" << std::hex << int(bmp[i]);
        }
    }
}

// ---------------------------------------------------------------------------
// Valid text of every kind against ICU.

std::u32string random_text(std::mt19937& rng, size_t length)
{
    std::u32string s;
    std::uniform_int_distribution<int> kind(0, 9);
    for (size_t i = 0; i < length; ++i)
    {
        char32_t c;
        switch (kind(rng))
        {
            case 0: c = std::uniform_int_distribution<char32_t>(0x80, 0x7FF)(rng); break;
            case 1: c = std::uniform_int_distribution<char32_t>(0x800, 0xFFFF)(rng); break;
            case 2: c = std::uniform_int_distribution<char32_t>(0x10000, 0x10FFFF)(rng); break;
            default: c = std::uniform_int_distribution<char32_t>(0, 0x7F)(rng); break;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xE000;
        s.push_back(c);
    }
    return s;
}

Bytes icu_convert(const char* to, const char* from, const Bytes& input)
{
    UErrorCode status = U_ZERO_ERROR;
    std::string out(input.size() * 4 + 16, '\0');
    const int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()),
                                   reinterpret_cast<const char*>(input.data()), static_cast<int32_t>(input.size()),
                                   &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return Bytes(out.begin(), out.begin() + n);
}

TEST(SiconvUnicode, ValidTextMatchesIcu)
{
    std::mt19937 rng(1163);
    for (int round = 0; round < 200; ++round)
    {
        const std::u32string text = random_text(rng, std::uniform_int_distribution<size_t>(0, 300)(rng));
        Bytes utf32;
        for (char32_t c : text)
            for (int i = 0; i < 4; ++i)
                utf32.push_back(static_cast<uint8_t>(c >> (8 * i)));
        const Bytes utf8 = icu_convert("UTF-8", "UTF-32LE", utf32);
        const Bytes utf16 = icu_convert("UTF-16LE", "UTF-32LE", utf32);
        const Bytes utf16be = icu_convert("UTF-16BE", "UTF-32LE", utf32);

        EXPECT_EQ(run(utf8_utf16, utf8, SICONV_FINAL, utf16.size()), (Outcome{0, utf8.size(), utf16}));
        EXPECT_EQ(run(utf8_utf16be, utf8, SICONV_FINAL, utf16be.size()), (Outcome{0, utf8.size(), utf16be}));
        EXPECT_EQ(run(utf8_utf32, utf8, SICONV_FINAL).out, utf32);
        EXPECT_EQ(run(utf8_utf32be, utf8, SICONV_FINAL).out, icu_convert("UTF-32BE", "UTF-32LE", utf32));
        EXPECT_EQ(run(utf16_utf8, utf16, SICONV_FINAL, utf8.size()), (Outcome{0, utf16.size(), utf8}));
        EXPECT_EQ(run(utf16be_utf8, utf16be, SICONV_FINAL, utf8.size()), (Outcome{0, utf16be.size(), utf8}));
    }
}

// ---------------------------------------------------------------------------
// Random input of any shape: the fast paths give what the one-character path
// gives, pieces convert like the whole, and siconv_size is a true bound.

Bytes random_input(std::mt19937& rng, unsigned from)
{
    const size_t length = std::uniform_int_distribution<size_t>(0, 400)(rng);
    Bytes b;
    std::uniform_int_distribution<int> run_kind(0, 4);
    while (b.size() < length)
    {
        const int kind = run_kind(rng);
        const size_t n = std::uniform_int_distribution<size_t>(1, 40)(rng);
        for (size_t i = 0; i < n; ++i)
        {
            if (kind <= 1)
            {
                // ASCII in the input's own units, so that block paths run.
                const auto c = static_cast<uint8_t>(std::uniform_int_distribution<int>(0x20, 0x7E)(rng));
                if (from == SICONV_UTF16BE)
                    b.push_back(0);
                b.push_back(c);
                if (from == SICONV_UTF16)
                    b.push_back(0);
            }
            else if (kind == 2)
                b.push_back(static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng)));
            else
            {
                // Valid characters in the input's own form.
                const std::u32string c = random_text(rng, 1);
                Bytes enc;
                if (from == SICONV_UTF8 || from == SICONV_UTF16 || from == SICONV_UTF16BE)
                {
                    Bytes u32{static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[0] >> 8),
                              static_cast<uint8_t>(c[0] >> 16), 0};
                    enc = icu_convert(from == SICONV_UTF8 ? "UTF-8" : from == SICONV_UTF16 ? "UTF-16LE" : "UTF-16BE",
                                      "UTF-32LE", u32);
                }
                else
                    enc.push_back(static_cast<uint8_t>(c[0]));
                b.insert(b.end(), enc.begin(), enc.end());
            }
        }
        // In UTF-16, keep runs unit-aligned now and then.
        if ((from == SICONV_UTF16 || from == SICONV_UTF16BE) && (b.size() & 1) && kind != 2)
            b.push_back(0);
    }
    return b;
}

// Converts input in random pieces with random output room, carrying the
// unread bytes over as a stream converter does.
Bytes convert_in_pieces(siconv_fn fn, const Bytes& input, std::mt19937& rng, int& last_result)
{
    Bytes pending;
    Bytes output;
    size_t offset = 0;
    for (;;)
    {
        const size_t piece = std::uniform_int_distribution<size_t>(0, 37)(rng);
        const size_t take = std::min(piece, input.size() - offset);
        pending.insert(pending.end(), input.begin() + static_cast<ptrdiff_t>(offset),
                       input.begin() + static_cast<ptrdiff_t>(offset + take));
        offset += take;
        const bool final = offset == input.size();
        const size_t room = std::uniform_int_distribution<size_t>(4, 80)(rng);
        const Outcome o = run(fn, pending, final ? SICONV_FINAL : 0, room);
        output.insert(output.end(), o.out.begin(), o.out.end());
        pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(o.consumed));
        last_result = o.result;
        if (final && o.result != -3)
            return output;
        EXPECT_TRUE(o.result == -3 || o.result == -2 || o.result == 0);
        if (o.result == 0)
        {
            EXPECT_TRUE(pending.empty());
        }
    }
}

TEST(SiconvRandom, FastPathsPiecesAndBounds)
{
    std::mt19937 rng(31);
    for (unsigned from = 0; from < SICONV_CODES; ++from)
        for (unsigned to = 0; to < SICONV_CODES; ++to)
        {
            const siconv_fn fast = siconv_proc(from, to);
            const siconv_fn scalar = siconv_proc_scalar(from, to);
            ASSERT_EQ(fast == nullptr, scalar == nullptr);
            if (fast == nullptr)
                continue;
            SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
            for (int round = 0; round < 60; ++round)
            {
                const Bytes input = random_input(rng, from);
                for (int flags : {0, SICONV_FINAL})
                {
                    const size_t room = std::uniform_int_distribution<size_t>(0, input.size() * 4 + 8)(rng);
                    ASSERT_EQ(run(fast, input, flags, room), run(scalar, input, flags, room));
                }
                // Whatever the input, the announced bound is enough room.
                const int bound = siconv_size(from, to, static_cast<int>(input.size()));
                const Outcome whole = run(fast, input, SICONV_FINAL, static_cast<size_t>(bound));
                ASSERT_NE(whole.result, -3);

                int last = 0;
                const Bytes pieces = convert_in_pieces(fast, input, rng, last);
                ASSERT_EQ(pieces, whole.out);
                ASSERT_EQ(last, whole.result);
            }
        }
}

TEST(SiconvRandom, LongAsciiRunsWithLimitedRoom)
{
    // Blocks must not be taken when the room ends inside them.
    std::string text(1000, 'x');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    const Bytes input(text.begin(), text.end());
    for (size_t room : {0, 1, 15, 16, 17, 31, 33, 63, 64, 65, 999, 1000, 2000, 4000})
    {
        const Outcome o = run(utf8_utf16, input, SICONV_FINAL, room);
        const size_t chars = std::min(room / 2, input.size());
        EXPECT_EQ(o.consumed, chars);
        EXPECT_EQ(o.result, chars == input.size() ? 0 : -3);
        const Outcome o32 = run(latin1_utf32, input, SICONV_FINAL, room);
        EXPECT_EQ(o32.consumed, std::min(room / 4, input.size()));
    }
}

// ---------------------------------------------------------------------------

TEST(SiconvTables, ProcAndSize)
{
    // Which pairs have a converter (rows from, columns to).
    const bool has[SICONV_CODES][SICONV_CODES] = {
        {0, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 0, 1}, {1, 1, 1, 0, 0, 1, 0},
    };
    for (unsigned from = 0; from < SICONV_CODES; ++from)
        for (unsigned to = 0; to < SICONV_CODES; ++to)
            EXPECT_EQ(siconv_proc(from, to) != nullptr, has[from][to]) << from << "->" << to;
    EXPECT_EQ(siconv_proc(SICONV_UTF8, SICONV_UTF16), &utf8_utf16);
    EXPECT_EQ(siconv_proc(SICONV_CP1252, SICONV_LATIN1), &cp1252_latin1);
    EXPECT_EQ(siconv_proc(7, 0), nullptr);
    EXPECT_EQ(siconv_proc(0, 7), nullptr);

    EXPECT_EQ(siconv_size(0, 1, 10), 20);
    EXPECT_EQ(siconv_size(1, 0, 3), 5);
    EXPECT_EQ(siconv_size(3, 5, 3), 1);
    EXPECT_EQ(siconv_size(5, 0, 0), 0);
    EXPECT_EQ(siconv_size(7, 0, 10), -1);
    EXPECT_EQ(siconv_size(0, 7, 10), -1);
    // Huge counts must not wrap to a small or negative bound.
    EXPECT_EQ(siconv_size(5, 0, INT_MAX), INT_MAX);
    EXPECT_EQ(siconv_size(0, 3, INT_MAX / 2), INT_MAX);
    EXPECT_EQ(siconv_size(0, 1, -3), -1);
}

} // namespace
