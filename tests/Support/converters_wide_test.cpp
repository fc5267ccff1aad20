// WideStringConverter: ICU as the oracle across encodings, the copy and
// byte-converter short cuts, the ODBC -3 length, the ASCII helpers, the size
// checks and the converter pools under threads.
#include "converters_testing.h"

#include "Support/ICU/WideStringConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

using namespace Tavro::Support;
using namespace ConvertersTesting;

namespace
{

// A mix of Unicode forms, single-byte code pages, double-byte East Asian encodings and an EBCDIC
// page, so that fixed and variable widths are both covered.
const EncodingType ORACLE_ENCODINGS[] = {
    ENC_UTF_8,     ENC_UTF_16LE,  ENC_UTF_16BE,  ENC_UTF_32LE, ENC_UTF_32BE,   ENC_LATIN1,
    ENC_CP1252,    ENC_IBM_5348,  ENC_US_ASCII,  ENC_SHIFT_JIS, ENC_EUC_JP,    ENC_EUC_KR,
    ENC_GBK,       ENC_BIG5,      ENC_KOI8_R,    ENC_ISO_8859_7, ENC_CP1251,   ENC_IBM037,
    ENC_CESU_8,    ENC_ISO_8859_15};

class WideOracle : public testing::TestWithParam<EncodingType>
{
protected:
    // GoogleTest builds a new fixture for each test, but all rounds of one test share this object.
    // State left behind by one conversion would therefore show up in a later round.
    WideStringConverter m_converter;
};

} // namespace

TEST_P(WideOracle, EncodesDecodesAndMeasuresAsICUDoes)
{
    const EncodingType encoding = GetParam();
    const std::vector<UChar32> repertoire = Repertoire(encoding);
    // Stops before RandomText could index an empty repertoire. Even US-ASCII passes, as the first
    // seven candidates are ASCII.
    ASSERT_GT(repertoire.size(), 5u);
    // The seed depends only on the encoding, so a failing round comes up again on the next run.
    std::mt19937 random(static_cast<unsigned>(encoding) * 7919u + 1u);
    for (int round = 0; round < 150; ++round)
    {
        const std::u16string text = RandomText(random, repertoire, 40);
        const Bytes expected = IcuEncode(text, encoding);
        const tavro_wstring wide = WString(text);
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << expected.size() << " bytes");

        EXPECT_EQ(static_cast<int32_t>(expected.size()), m_converter.GetLengthAsEncoding(wide, encoding));
        EXPECT_GE(m_converter.GetUpperBoundLengthAsEncoding(wide, encoding), static_cast<int32_t>(expected.size()));

        // A buffer of the upper bound (the byte converters' case) and one of
        // the exact length (ICU's case) give the same bytes.
        for (int32_t size : {m_converter.GetUpperBoundLengthAsEncoding(wide, encoding),
                             static_cast<int32_t>(expected.size())})
        {
            // The extra byte is a sentinel just behind the capacity passed in. It also gives the
            // call a real pointer when the text is empty and size is 0.
            Bytes out(static_cast<size_t>(size) + 1, 0xEE);
            // Starts at the opposite of the expected value, so the check fails if the call leaves
            // the flag unset.
            bool truncated = true;
            const int32_t length = m_converter.ConvertFromWString(wide, out.data(), size, encoding, truncated);
            EXPECT_FALSE(truncated);
            // Fatal, because the next check uses length as an offset into the buffer.
            ASSERT_EQ(static_cast<int32_t>(expected.size()), length);
            EXPECT_EQ(expected, Bytes(out.begin(), out.begin() + length));
            EXPECT_EQ(0xEE, out[static_cast<size_t>(size)]) << "wrote past the buffer";
        }

        tavro_wstring back;
        m_converter.ConvertToWString(expected.data(), static_cast<int32_t>(expected.size()), encoding, back);
        // Empty text must come back as empty and not as null, a difference the comparison of units
        // below cannot see.
        EXPECT_FALSE(back.IsNull());
        EXPECT_EQ(text, Units(back));
    }
}

TEST_P(WideOracle, TruncatedEncodingStaysInsideTheBuffer)
{
    const EncodingType encoding = GetParam();
    std::mt19937 random(42u + static_cast<unsigned>(encoding));
    const std::vector<UChar32> repertoire = Repertoire(encoding);
    for (int round = 0; round < 60; ++round)
    {
        const std::u16string text = RandomText(random, repertoire, 30);
        const Bytes expected = IcuEncode(text, encoding);
        // Truncation needs a capacity from 1 to one less than the full length, and that range is
        // empty for fewer than two bytes.
        if (expected.size() < 2)
        {
            continue;
        }
        const int32_t size = std::uniform_int_distribution<int32_t>(1, static_cast<int32_t>(expected.size()) - 1)(random);
        // Eight sentinel bytes follow the capacity, enough to catch a whole character written
        // across the end.
        Bytes out(static_cast<size_t>(size) + 8, 0xEE);
        bool truncated = false;
        const int32_t length =
            m_converter.ConvertFromWString(WString(text), out.data(), size, encoding, truncated);
        EXPECT_TRUE(truncated);
        for (size_t i = static_cast<size_t>(size); i < out.size(); ++i)
        {
            ASSERT_EQ(0xEE, out[i]) << "wrote past the buffer at " << i;
        }
        if (ENC_UTF_16LE == encoding)
        {
            // Clearing the lowest bit rounds down to whole units: a capacity of 7 gives 6.
            EXPECT_EQ(size & ~1, length); // the copy reports what it wrote
        }
        else
        {
            EXPECT_EQ(static_cast<int32_t>(expected.size()), length); // ICU reports the whole length
        }
        // The buffer holds the start of the whole output (ICU keeps the rest).
        const size_t compared = (ENC_UTF_16LE == encoding) ? static_cast<size_t>(length) : static_cast<size_t>(size);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<ptrdiff_t>(compared), expected.begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, WideOracle, testing::ValuesIn(ORACLE_ENCODINGS),
                         [](const testing::TestParamInfo<EncodingType>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so a name like UTF-16LE becomes UTF_16LE. The results must
                             // also stay distinct, so two encodings whose names differ only in
                             // punctuation cannot both be listed.
                             std::string name = ICUUtils::GetEncoding(param.param);
                             for (char& c : name)
                             {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char may hold.
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                 {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// Decoding -------------------------------------------------------------------

TEST(WideDecode, NullEmptyAndTerminatedInput)
{
    WideStringConverter converter;
    // The old content shows that each call replaces the text. A null pointer gives null text even
    // with a positive length, while a real pointer with length 0 gives empty text.
    tavro_wstring out(L"old");
    converter.ConvertToWString(nullptr, 5, ENC_UTF_8, out);
    EXPECT_TRUE(out.IsNull());

    const uint8_t abc[] = {'a', 'b', 'c', 0, 'x'};
    converter.ConvertToWString(abc, 0, ENC_UTF_8, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_EQ(0, out.GetLength());

    for (EncodingType encoding : {ENC_UTF_8, ENC_LATIN1, ENC_SHIFT_JIS})
    {
        // The length -3 means that the input ends at its terminator. The 'x' behind the zero byte
        // must not appear in the result.
        converter.ConvertToWString(abc, -3, encoding, out);
        EXPECT_EQ(u"abc", Units(out)) << encoding;
    }
    // A zero byte inside a wide unit does not end wide text.
    const uint8_t wide[] = {'a', 0, 0, 0x4E, 0, 0};
    converter.ConvertToWString(wide, -3, ENC_UTF_16LE, out);
    EXPECT_EQ(u"a\u4E00", Units(out));
}

// Five bytes make two units. The lone fifth byte is dropped without a substitution character.
TEST(WideDecode, OddUtf16ByteIsNoUnit)
{
    WideStringConverter converter;
    const uint8_t bytes[] = {'a', 0, 'b', 0, 'c'};
    tavro_wstring out;
    converter.ConvertToWString(bytes, 5, ENC_UTF_16LE, out);
    EXPECT_EQ(u"ab", Units(out));
}

TEST(WideDecode, MalformedInputIsSubstitutedNotRaised)
{
    WideStringConverter converter;
    tavro_wstring out;
    // 0xC3 opens a two-byte sequence, but 'b' cannot continue it, so 0xC3 alone is replaced and
    // 'b' survives. 0xFF is not valid anywhere in UTF-8 and gets a replacement of its own.
    const Bytes utf8 = {'a', 0xC3, 'b', 0xFF};
    converter.ConvertToWString(utf8.data(), 4, ENC_UTF_8, out);
    EXPECT_EQ(u"a\uFFFDb\uFFFD", Units(out));

    const Bytes sjis = {'a', 0x81, 0x20, 0xFF, 'z'};
    converter.ConvertToWString(sjis.data(), 5, ENC_SHIFT_JIS, out);
    EXPECT_EQ(IcuDecode(sjis, ENC_SHIFT_JIS), Units(out));
    // "a z" is what would remain if the malformed bytes were silently dropped, so this rules out a
    // result without substitution.
    EXPECT_NE(u"a z", Units(out));
}

// Encoding -------------------------------------------------------------------

TEST(WideEncode, SmallBuffersGoThroughICUAndReportTheWholeLength)
{
    WideStringConverter converter;
    const tavro_wstring text(L"abcdefghij");
    uint8_t out[16] = {};
    bool truncated = true;
    // Ten bytes hold the output exactly but lie below the upper bound of 30 for ten units in
    // UTF-8. A missing terminator does not count as truncation.
    EXPECT_EQ(10, converter.ConvertFromWString(text, out, 10, ENC_UTF_8, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(0, std::memcmp(out, "abcdefghij", 10));

    // Clearing the buffer lets the five-byte comparison below show that nothing was written after
    // the fourth byte. The result is still 10, the length the whole text needs, so a caller must
    // not take it as the number of bytes written.
    std::memset(out, 0, sizeof(out));
    EXPECT_EQ(10, converter.ConvertFromWString(text, out, 4, ENC_UTF_8, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(0, std::memcmp(out, "abcd\0", 5));
}

TEST(WideEncode, Utf16CopyKeepsWholeUnits)
{
    WideStringConverter converter;
    const tavro_wstring text(L"abcde");
    uint8_t out[10];
    std::memset(out, 0xEE, sizeof(out));
    bool truncated = false;
    // Five units need 10 bytes, and a capacity of 7 holds three whole ones. The call reports 6,
    // and the seventh byte keeps its filler instead of receiving half a unit.
    EXPECT_EQ(6, converter.ConvertFromWString(text, out, 7, ENC_UTF_16LE, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(0, std::memcmp(out, "a\0b\0c\0", 6));
    EXPECT_EQ(0xEE, out[6]);
}

// Null text counts as a complete conversion of length 0: the flag is cleared, and not even a
// terminator is put into the buffer.
TEST(WideEncode, NullTextWritesNothing)
{
    WideStringConverter converter;
    uint8_t out[4] = {7, 7, 7, 7};
    bool truncated = true;
    EXPECT_EQ(0, converter.ConvertFromWString(tavro_wstring(), out, 4, ENC_SHIFT_JIS, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(7, out[0]);
}

TEST(WideEncode, UpperBounds)
{
    WideStringConverter converter;
    const tavro_wstring text(L"abcdefghij");
    // The bound is the unit count times the most bytes a unit can need: 3 for UTF-8, 1 for the
    // single-byte pages, 4 for UTF-32 and 2 for UTF-16. A surrogate pair stays within it in UTF-8,
    // needing 4 bytes where its two units allow 6.
    EXPECT_EQ(30, converter.GetUpperBoundLengthAsEncoding(text, ENC_UTF_8));
    EXPECT_EQ(10, converter.GetUpperBoundLengthAsEncoding(text, ENC_CP1252));
    EXPECT_EQ(10, converter.GetUpperBoundLengthAsEncoding(text, ENC_IBM_5348));
    EXPECT_EQ(40, converter.GetUpperBoundLengthAsEncoding(text, ENC_UTF_32LE));
    EXPECT_EQ(20, converter.GetUpperBoundLengthAsEncoding(text, ENC_UTF_16LE));
    EXPECT_EQ(20, converter.GetUpperBoundLengthAsEncoding(text, ENC_UTF_16BE));
    // For Shift-JIS the bound equals the measured length. The two kana take two bytes each and the
    // letter one, which makes 5.
    const tavro_wstring kana(L"\u30AB\u30AFa");
    EXPECT_EQ(converter.GetLengthAsEncoding(kana, ENC_SHIFT_JIS),
              converter.GetUpperBoundLengthAsEncoding(kana, ENC_SHIFT_JIS));
    EXPECT_EQ(5, converter.GetLengthAsEncoding(kana, ENC_SHIFT_JIS));
    // A null pointer gives 0 even though the length passed with it is 4.
    EXPECT_EQ(0, converter.GetUpperBoundLengthAsEncoding(nullptr, 4, ENC_UTF_8));
    EXPECT_EQ(0, converter.GetLengthAsEncoding(nullptr, 4, ENC_SHIFT_JIS));
}

// Lengths beyond a signed 32-bit count come from data: they raise, and the
// text is never read.
TEST(WideEncode, OversizedLengthsRaise)
{
    WideStringConverter converter;
    // Only one unit exists behind the huge lengths, so the range check has to come before any
    // access to the text.
    const UChar unit = u'a';
    for (EncodingType encoding : {ENC_UTF_16LE, ENC_SHIFT_JIS})
    {
        // 0x80000000 is one more than the largest signed 32-bit value, so the unit count itself is
        // out of range.
        EXPECT_EQ("NumberCastError", RaisedKey([&] { converter.GetLengthAsEncoding(&unit, 0x80000000u, encoding); }))
            << encoding;
    }
    // In these three calls the count fits, but the byte bound does not: 0x40000000 * 2 and
    // 0x20000000 * 4 are both 0x80000000, and 0x30000000 * 3 is 0x90000000. Checking the count
    // alone would miss them.
    EXPECT_EQ("NumberCastError",
              RaisedKey([&] { converter.GetUpperBoundLengthAsEncoding(&unit, 0x40000000u, ENC_UTF_16LE); }));
    EXPECT_EQ("NumberCastError",
              RaisedKey([&] { converter.GetUpperBoundLengthAsEncoding(&unit, 0x30000000u, ENC_UTF_8); }));
    EXPECT_EQ("NumberCastError",
              RaisedKey([&] { converter.GetUpperBoundLengthAsEncoding(&unit, 0x20000000u, ENC_UTF_32BE); }));
}

// GoogleTest runs suites whose names end in DeathTest before the others, which keeps these
// process-ending checks ahead of the tests that start threads. Each statement runs in a child
// process, and the pattern is matched against what that child prints to standard error.
TEST(WideEncodeDeathTest, ProgrammingErrorsEndTheProcess)
{
    WideStringConverter converter;
    uint8_t out[4];
    bool truncated = false;
    const tavro_wstring text(L"a");
    EXPECT_DEATH(converter.ConvertFromWString(text, out, -1, ENC_UTF_8, truncated), "in_bufferLength >= 0");
    EXPECT_DEATH(converter.ConvertFromWString(text, nullptr, 4, ENC_UTF_8, truncated), "in_buffer");
    tavro_wstring decoded;
    // Of the negative lengths, -3 is accepted when decoding, but -1 ends the process.
    // ConvertToASCIIString differs: it accepts -1.
    EXPECT_DEATH(converter.ConvertToWString(out, -1, ENC_UTF_8, decoded), "length >= 0");
}

// ASCII helpers -------------------------------------------------------------

TEST(WideAscii, ToAsciiTakesLowBytesOfEachUnit)
{
    WideStringConverter converter;
    // U+0041 and U+00E9 become the bytes 'A' and 0xE9 plus a terminator. Success therefore reaches
    // beyond 7-bit ASCII, to units whose value fits in one byte.
    const uint8_t be[] = {0, 'A', 0, 0xE9};
    char out[8];
    std::memset(out, 'x', sizeof(out));
    EXPECT_TRUE(converter.ConvertToASCIIString(be, 4, ENC_UTF_16BE, out, 8));
    EXPECT_EQ(0, std::memcmp(out, "A\xE9\0", 3));

    const uint8_t wide[] = {'a', 0, 0x00, 0x01, 'c', 0}; // U+0100 in the middle
    std::memset(out, 'x', sizeof(out));
    // U+0100 does not fit in a byte, so the call returns false, yet it goes on: the low byte 0 is
    // stored, and 'c' and the terminator follow. A false result does not mean that the output was
    // left alone.
    EXPECT_FALSE(converter.ConvertToASCIIString(wide, 6, ENC_UTF_16LE, out, 8));
    EXPECT_EQ(0, std::memcmp(out, "a\0c\0", 4));

    std::memset(out, 'x', sizeof(out));
    // Two characters and a terminator need three bytes. With room for two the call fails before it
    // writes anything, so the filler is still there.
    EXPECT_FALSE(converter.ConvertToASCIIString(be, 4, ENC_UTF_16BE, out, 2));
    EXPECT_EQ('x', out[0]);

    const uint8_t utf32be[] = {0, 0, 0, 'q'};
    EXPECT_TRUE(converter.ConvertToASCIIString(utf32be, 4, ENC_UTF_32BE, out, 8));
    EXPECT_EQ(0, std::memcmp(out, "q\0", 2));
    EXPECT_TRUE(converter.ConvertToASCIIString(be, -1, ENC_UTF_16BE, out, 8));
}

TEST(WideAscii, FromAsciiWidensIntoEachForm)
{
    WideStringConverter converter;
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof(out));
    // Two characters and a terminator at four bytes each need exactly 12 bytes, and the byte after
    // them must stay untouched.
    EXPECT_TRUE(converter.ConvertFromASCIIString("ab", 2, out, 12, ENC_UTF_32BE, true));
    const uint8_t expected32be[] = {0, 0, 0, 'a', 0, 0, 0, 'b', 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, expected32be, 12));
    EXPECT_EQ(0xEE, out[12]);

    std::memset(out, 0xEE, sizeof(out));
    // One byte short, so the call fails and zeroes the whole capacity of 11 but nothing behind it.
    // ConvertToASCIIString, by contrast, leaves a buffer that is too small as it was.
    EXPECT_FALSE(converter.ConvertFromASCIIString("ab", 2, out, 11, ENC_UTF_32BE, true));
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(0, out[i]);
    }
    EXPECT_EQ(0xEE, out[11]);

    std::memset(out, 0xEE, sizeof(out));
    // With the last argument false no terminator is written, so four bytes are enough for two
    // UTF-16 units.
    EXPECT_TRUE(converter.ConvertFromASCIIString("ab", 2, out, 4, ENC_UTF_16LE, false));
    EXPECT_EQ(0, std::memcmp(out, "a\0b\0", 4));
    EXPECT_EQ(0xEE, out[4]);
    EXPECT_TRUE(converter.ConvertFromASCIIString("ab", -1, out, 0, ENC_UTF_8, true));
}

// Pools ---------------------------------------------------------------------

TEST(WidePool, HoldersAtOnceGetDistinctConvertersWhichAreKeptAndReused)
{
    WideStringConverter::ConverterPool pool(ENC_SHIFT_JIS);
    UConverter* first = nullptr;
    UConverter* second = nullptr;
    {
        // Both holders are alive together, so the pool must supply two converters and count
        // neither as idle. Locals are destroyed in reverse order: b gives its converter back first
        // and a last, which is why the next holder receives the one stored in first.
        WideStringConverter::AutoPoolConverter a(pool);
        WideStringConverter::AutoPoolConverter b(pool);
        first = a.Get();
        second = b.Get();
        EXPECT_NE(first, second);
        EXPECT_EQ(0u, pool.GetIdleCount());
    }
    EXPECT_EQ(2u, pool.GetIdleCount());
    {
        // Last in, first out: b went back last.
        WideStringConverter::AutoPoolConverter again(pool);
        EXPECT_EQ(first, again.Get());
    }
    EXPECT_EQ(2u, pool.GetIdleCount());
}

// Each thread keeps its converters apart from the others' (see the pool):
// a converter given back on one thread must still serve the next thread
// rather than a new one being opened.
TEST(WidePool, ConverterGivenBackOnOneThreadServesAnother)
{
    WideStringConverter::ConverterPool pool(ENC_SHIFT_JIS);
    UConverter* mine = nullptr;
    {
        // The inner scope gives the converter back before the second thread starts. Otherwise that
        // thread would rightly get a different one.
        WideStringConverter::AutoPoolConverter holder(pool);
        mine = holder.Get();
    }
    UConverter* theirs = nullptr;
    std::thread([&] {
        WideStringConverter::AutoPoolConverter holder(pool);
        // The join comes before the pointer is read, so the write needs no lock, and the holder
        // has already given its converter back when the idle count is checked.
        theirs = holder.Get();
    }).join();
    EXPECT_EQ(mine, theirs);
    EXPECT_EQ(1u, pool.GetIdleCount());
}

// Threads that hold converters at the same time never share one, and a
// second round of as many threads opens none beyond the first round's.
TEST(WidePool, ThreadsHoldingConvertersAtOnceNeverShareOne)
{
    WideStringConverter::ConverterPool pool(ENC_SHIFT_JIS);
    constexpr int THREADS = 12;
    for (int round = 0; round < 2; ++round)
    {
        // A StartLine works for one meeting only, so each round needs its own.
        StartLine allHolding(THREADS);
        std::vector<UConverter*> held(THREADS, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
        {
            threads.emplace_back([&, t] {
                WideStringConverter::AutoPoolConverter holder(pool);
                // Each thread writes to its own element of a vector that is not resized, so no
                // lock is needed.
                held[static_cast<size_t>(t)] = holder.Get();
                // Waiting while the holder is alive keeps all twelve converters out at once.
                // Without it a quick thread could give its converter back before another asked,
                // and two equal pointers would prove nothing.
                allHolding.Wait();
            });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        // Sorting puts equal pointers side by side, where adjacent_find can detect a shared
        // converter.
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held.end(), std::adjacent_find(held.begin(), held.end())) << "round " << round;
        // Still twelve after the second round, which shows that the converters of the first were
        // used again.
        EXPECT_EQ(static_cast<size_t>(THREADS), pool.GetIdleCount()) << "round " << round;
    }
}

TEST(WidePool, DirtyConverterIsResetBeforeItGoesBack)
{
    WideStringConverter::ConverterPool pool(ENC_UTF_8);
    {
        WideStringConverter::AutoPoolConverter holder(pool);
        // Leave half a character in the decoder.
        const char lead = static_cast<char>(0xE4);
        const char* source = &lead;
        UChar target[4];
        UChar* out = target;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(holder.Get(), &out, target + 4, &source, source + 1, nullptr, false, &status);
        status = U_ZERO_ERROR;
        // Makes sure that the converter really holds one pending byte, since otherwise the final
        // check would pass without testing the reset.
        ASSERT_EQ(1, ucnv_toUCountPending(holder.Get(), &status));
        // Has to be called while the holder still exists, as the converter goes back to the pool
        // when the holder is destroyed.
        holder.MarkDirty();
    }
    WideStringConverter::AutoPoolConverter again(pool);
    UErrorCode status = U_ZERO_ERROR;
    // The leftover byte must be gone, or it would be joined to the start of the next user's input.
    EXPECT_EQ(0, ucnv_toUCountPending(again.Get(), &status));
}

// Where ICU has no converter of that name (the Teradata code pages), the
// conversion raises instead of failing in any other way.
TEST(WidePool, EncodingsICUCannotOpenRaise)
{
    WideStringConverter converter;
    int opened = 0;
    for (int32_t e = 0; e <= ENC_MAX; ++e)
    {
        const EncodingType encoding = static_cast<EncodingType>(e);
        UErrorCode status = U_ZERO_ERROR;
        // Asks ICU directly, so the expected result follows the ICU library in use and not a fixed
        // list of encodings.
        UConverter* probe = ucnv_open(ICUUtils::GetEncoding(encoding), &status);
        const bool icuHasIt = U_SUCCESS(status) && probe;
        ucnv_close(probe);
        const uint8_t bytes[] = {'a', 'b'};
        uint8_t out[16];
        bool truncated = false;
        // Shift-JIS style encodings go through ICU for both directions.
        const std::string decodeKey = RaisedKey([&] {
            tavro_wstring text;
            converter.ConvertToWString(bytes, 2, encoding, text);
            converter.GetLengthAsEncoding(text, encoding);
            // A capacity of 1 is meant to be too small for the short cut that needs the upper
            // bound, so that encoding goes through ICU too.
            converter.ConvertFromWString(text, out, 1, encoding, truncated);
        });
        if (icuHasIt)
        {
            ++opened;
            EXPECT_EQ("", decodeKey) << e;
        }
        else if (ENC_UTF_16LE != encoding)
        {
            EXPECT_EQ("ICUCreateUConverterErr", decodeKey) << e;
        }
    }
    // Without a minimum the loop could pass even if ICU opened almost nothing, since each encoding
    // would then merely be expected to raise.
    EXPECT_GE(opened, 100);
}

TEST(WidePool, ThreadsConvertCorrectlyAndTheirConvertersAreKept)
{
    WideStringConverter converter;
    constexpr int THREADS = 8;
    StartLine start(THREADS);
    std::vector<std::thread> threads;
    std::vector<int> failures(THREADS, 0);
    const std::vector<UChar32> repertoire = Repertoire(ENC_SHIFT_JIS);
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t));
            // The cases are prepared before the start line, so that afterwards the threads compete
            // for the shared converter's pool and spend no time in the oracle.
            std::vector<std::pair<std::u16string, Bytes>> cases;
            for (int i = 0; i < 50; ++i)
            {
                const std::u16string text = RandomText(random, repertoire, 30);
                cases.emplace_back(text, IcuEncode(text, ENC_SHIFT_JIS));
            }
            start.Wait();
            for (int repeat = 0; repeat < 20; ++repeat)
            {
                for (const auto& c : cases)
                {
                    // Two spare bytes keep the buffer non-empty even for empty text.
                    Bytes out(c.second.size() + 2);
                    bool truncated = false;
                    const int32_t n = converter.ConvertFromWString(
                        WString(c.first), out.data(), static_cast<int32_t>(out.size()), ENC_SHIFT_JIS, truncated);
                    tavro_wstring back;
                    converter.ConvertToWString(c.second.data(), static_cast<int32_t>(c.second.size()),
                                               ENC_SHIFT_JIS, back);
                    // The length is compared first, then the bytes, then the decoded text. The
                    // buffer is at least as long as the expected bytes, so the comparison stays
                    // inside it even when n is wrong.
                    if (n != static_cast<int32_t>(c.second.size()) || !std::equal(c.second.begin(), c.second.end(), out.begin()) ||
                        Units(back) != c.first)
                    {
                        // Each thread counts in its own slot, and the totals are checked after the
                        // joins, so a broken run reports one number per thread and not up to a
                        // thousand failures.
                        ++failures[static_cast<size_t>(t)];
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int t = 0; t < THREADS; ++t)
    {
        EXPECT_EQ(0, failures[static_cast<size_t>(t)]) << "thread " << t;
    }
    // The exact number depends on how far the calls overlapped: one converter is enough if they
    // never did, and eight threads converting at once need up to eight.
    const size_t kept = converter.GetPooledConverterCount(ENC_SHIFT_JIS);
    EXPECT_GE(kept, 1u);
    EXPECT_LE(kept, static_cast<size_t>(THREADS));
}
