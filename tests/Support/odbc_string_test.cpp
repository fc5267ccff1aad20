// ODBCStringConverter under both driver managers' wide encodings (unixODBC's
// 2-byte UTF-16LE SQLWCHAR, iODBC's 4-byte UTF-32LE) and through its ICU
// path, and the right trimmers.
#include "converters_testing.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/ICU/ODBCStringConverter.h"
#include "Support/ICU/RightTrimmer.h"
#include "Support/ICU/WideStringConverter.h"

#include <sql.h>
#include <sqltypes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace Tavro::Support;
using namespace ConvertersTesting;

namespace {

// The static is built on the first call and shared from then on by the fixtures and single tests
// below. C++ makes that first construction thread-safe.
WideStringConverter& Wide()
{
    static WideStringConverter converter;
    return converter;
}

/// The bytes of each code point ICU writes for the text, in order (an
/// unpaired surrogate counts as one code point, substituted).
std::vector<Bytes> CodePointBytes(const std::u16string& in_text, EncodingType in_encoding)
{
    std::vector<Bytes> points;
    for (size_t i = 0; i < in_text.size();)
    {
        size_t units = 1;
        // The bounds check comes before the look at the next unit, so a lead surrogate at the very
        // end counts as a point of one unit.
        if (U16_IS_LEAD(in_text[i]) && i + 1 < in_text.size() && U16_IS_TRAIL(in_text[i + 1]))
        {
            units = 2;
        }
        // Each point is encoded on its own, so the tests can see where a cut may fall. For "a"
        // followed by U+1F600 in UTF-16LE the list holds one entry of 2 bytes and one of 4.
        points.push_back(IcuEncode(in_text.substr(i, units), in_encoding));
        i += units;
    }
    return points;
}

// Runs its tests once for each encoding in the instantiation further down. GoogleTest builds a new
// fixture for each test, so a converter's state carries over only between calls inside one test.
class OdbcWide : public testing::TestWithParam<EncodingType>
{
protected:
    OdbcWide() : m_converter(Wide(), GetParam()), m_unit(EncodingInfo::GetNumBytesInCodeUnit(GetParam())) {}

    ODBCStringConverter m_converter;
    // Bytes in one code unit: 2 in the UTF-16 encodings, 4 in UTF-32LE, 1 in UTF-8. The terminator
    // has this size too, and lengths given in units are multiplied by it.
    const int m_unit;
};

} // namespace

// The driver managers' SQLWCHAR as this build sees it: unixODBC's headers.
static_assert(sizeof(SQLWCHAR) == 2, "unixODBC's SQLWCHAR is UTF-16");

TEST(OdbcConstruction, TakesTheDriverManagerEncodingInForce)
{
    // The setting is global to the process, so the old value is kept and put back for the tests
    // that follow.
    const EncodingType before = tavro_wstring::s_driverManagerEncoding.load();
    tavro_wstring::s_driverManagerEncoding = ENC_UTF_32LE;
    ODBCStringConverter converter(Wide());
    // Restoring before the checks also shows that the converter keeps the encoding it was built
    // with and does not read the global again.
    tavro_wstring::s_driverManagerEncoding = before;
    EXPECT_EQ(ENC_UTF_32LE, converter.GetEncoding());
    // Three characters of 4 bytes each; the terminator is not counted.
    EXPECT_EQ(12, converter.GetLengthAsSQLWCHARString(tavro_wstring(L"abc"), true));
}

// Builds the expected output from the separately encoded code points and compares it with what the
// converter wrote, over random texts, buffer lengths and both ways of giving the length.
TEST_P(OdbcWide, OutputIsTheLongestWholeCodePointPrefixThatFits)
{
    const EncodingType encoding = GetParam();
    // A fixed seed for each encoding makes a failing round repeat on the next run.
    std::mt19937 random(static_cast<unsigned>(encoding) + 5u);
    std::vector<UChar32> repertoire = Repertoire(ENC_UTF_8);
    for (int round = 0; round < 400; ++round)
    {
        std::u16string text = RandomText(random, repertoire, 12);
        if (round % 5 == 0 && !text.empty())
        {
            // Overwriting one unit can also split a valid pair and leave its other half alone, so
            // the expected points are worked out only after this step.
            text[random() % text.size()] = static_cast<char16_t>(0xD800 + random() % 0x800); // lone surrogate
        }
        const std::vector<Bytes> points = CodePointBytes(text, encoding);
        const bool inBytes = (round % 2 == 0);
        const int32_t length = std::uniform_int_distribution<int32_t>(1, 60)(random);
        // The room in bytes. A length of 5 means 5 bytes in even rounds, but 10 bytes in odd
        // rounds with UTF-16LE.
        const int64_t capacity = static_cast<int64_t>(length) * (inBytes ? 1 : m_unit);

        Bytes expected;
        bool expectTruncated = false;
        for (const Bytes& point : points)
        {
            // One unit is held back for the terminator. With UTF-16LE and 7 bytes the limit is 5,
            // so two letters fit and a third does not. The comparison is signed because the limit
            // goes negative when the buffer is smaller than a unit, such as 1 - 4.
            if (static_cast<int64_t>(expected.size() + point.size()) > capacity - m_unit)
            {
                expectTruncated = true;
                // Stops at the first point that does not fit, even if a later, shorter one would:
                // the output has to be a prefix of the text.
                break;
            }
            expected.insert(expected.end(), point.begin(), point.end());
        }

        // The 8 bytes beyond the capacity act as a guard, and the fill value shows which bytes
        // were never written.
        Bytes buffer(static_cast<size_t>(capacity) + 8, 0xEE);
        // Starts as the opposite of the expected answer, so a converter that forgets to set the
        // flag fails the check.
        bool truncated = !expectTruncated;
        const int32_t result =
            m_converter.ConvertWStringToSQLWCHARString(WString(text), buffer.data(), length, inBytes, truncated);
        SCOPED_TRACE(testing::Message() << "round " << round << ", length " << length
                                        << (inBytes ? " bytes" : " units"));
        // Without room for a terminator nothing may be written, and the result counts as truncated
        // even for an empty text. The loop above would have said "not truncated" there, hence the
        // separate branch.
        if (capacity < m_unit)
        {
            EXPECT_TRUE(truncated);
            EXPECT_EQ(0, result);
            EXPECT_EQ(0xEE, buffer[0]);
            continue;
        }
        EXPECT_EQ(expectTruncated, truncated);
        // The result leaves out the terminator and uses the same measure as the length passed in:
        // 6 bytes of UTF-16LE are reported as 6 or as 3.
        ASSERT_EQ(static_cast<int32_t>(inBytes ? expected.size() : expected.size() / m_unit), result);
        EXPECT_EQ(expected, Bytes(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(expected.size())));
        for (int i = 0; i < m_unit; ++i)
        {
            EXPECT_EQ(0, buffer[expected.size() + static_cast<size_t>(i)]) << "terminator";
        }
        // Checks from the capacity onward only. What lies between the terminator and the end of
        // the buffer is left open.
        for (size_t i = static_cast<size_t>(capacity); i < buffer.size(); ++i)
        {
            ASSERT_EQ(0xEE, buffer[i]) << "wrote past the buffer";
        }
        // The measured length agrees with the whole text.
        size_t whole = 0;
        for (const Bytes& point : points)
        {
            whole += point.size();
        }
        // Measuring takes no buffer, so it must give the full length even in rounds where the
        // conversion was cut.
        EXPECT_EQ(static_cast<int32_t>(whole), m_converter.GetLengthAsSQLWCHARString(WString(text), true));
        EXPECT_EQ(static_cast<int32_t>(whole / m_unit), m_converter.GetLengthAsSQLWCHARString(WString(text), false));
    }
}

TEST_P(OdbcWide, AbcIntoBuffersOfEachSize)
{
    const tavro_wstring abc(L"abc");
    const Bytes whole = IcuEncode(u"abc", GetParam());
    struct Case
    {
        int32_t length;
        bool inBytes;
        int32_t result;
        bool truncated;
        // How many characters of "abc" should reach the buffer, whichever measure the length uses.
        size_t chars;
    };
    const int u = m_unit;
    // The edges around the terminator: room for 4 units takes all of "abc", room for 3 drops the
    // "c", and room for 1 holds the terminator alone. With UTF-8 the case of u - 1 bytes is a
    // length of 0.
    const Case cases[] = {
        {4 * u, true, 3 * u, false, 3}, {3 * u, true, 2 * u, true, 2}, {u - 1, true, 0, true, 0}, {u, true, 0, true, 0},
        {4, false, 3, false, 3},        {3, false, 2, true, 2},        {1, false, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        Bytes buffer(64, 0xEE);
        bool truncated = !c.truncated;
        EXPECT_EQ(c.result,
                  m_converter.ConvertWStringToSQLWCHARString(abc, buffer.data(), c.length, c.inBytes, truncated))
            << c.length << (c.inBytes ? " bytes" : " units");
        EXPECT_EQ(c.truncated, truncated) << c.length;
        const size_t bytes = c.chars * static_cast<size_t>(u);
        EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(bytes), buffer.begin()));
        const size_t capacity = static_cast<size_t>(c.length) * (c.inBytes ? 1u : static_cast<size_t>(u));
        if (capacity >= static_cast<size_t>(u))
        {
            EXPECT_EQ(0, buffer[bytes]) << "terminator";
        }
        else
        {
            EXPECT_EQ(0xEE, buffer[0]) << "nothing written";
        }
    }

    Bytes buffer(8, 0xEE);
    bool truncated = false;
    // A length of zero is no error: nothing is written and the text is reported as cut.
    EXPECT_EQ(0, m_converter.ConvertWStringToSQLWCHARString(abc, buffer.data(), 0, true, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(0xEE, buffer[0]);

    // The flag is still true from the call before, so this also checks that a complete conversion
    // resets it. An empty string writes just its terminator.
    EXPECT_EQ(0, m_converter.ConvertWStringToSQLWCHARString(tavro_wstring(), buffer.data(), 4 * u, true, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(0, buffer[0]);
}

TEST_P(OdbcWide, SurrogatePairIsAllOrNothingAndTheNextCallStartsClean)
{
    const std::u16string text = u"a\U0001F600";
    Bytes buffer(32, 0xEE);
    bool truncated = false;
    // Room for "a", the terminator, and one byte less than the pair needs.
    const Bytes pairBytes = IcuEncode(u"\U0001F600", GetParam());
    // In UTF-16LE this is 2 + 4 + 2 - 1 = 7 bytes. After the terminator's share 5 remain, enough
    // for "a" and one half of the pair, which is the split that must not happen.
    const int32_t room = static_cast<int32_t>(IcuEncode(u"a", GetParam()).size() + pairBytes.size()) + m_unit - 1;
    EXPECT_EQ(m_unit, m_converter.ConvertWStringToSQLWCHARString(WString(text), buffer.data(), room, true, truncated));
    EXPECT_TRUE(truncated);
    const Bytes a = IcuEncode(u"a", GetParam());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), buffer.begin()));
    for (int i = 0; i < m_unit; ++i)
    {
        EXPECT_EQ(0, buffer[a.size() + static_cast<size_t>(i)]);
    }
    // Nothing of the pair sits anywhere in the buffer's remaining room.
    for (size_t i = a.size() + static_cast<size_t>(m_unit); i < static_cast<size_t>(room); ++i)
    {
        // The converter may leave the rest of the buffer alone or zero it, so both values pass.
        EXPECT_TRUE(0xEE == buffer[i] || 0 == buffer[i]) << "byte of the pair at " << i;
    }

    // The same converter is used again straight after the cut; a leftover half of the pair would
    // show up in front of "xy".
    Bytes next(32, 0xEE);
    EXPECT_EQ(2 * m_unit,
              m_converter.ConvertWStringToSQLWCHARString(tavro_wstring(L"xy"), next.data(), 32, true, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(IcuEncode(u"xy", GetParam()), Bytes(next.begin(), next.begin() + 2 * m_unit));
}

// SQL_NTS describes input; as an output buffer's length it would size the
// output by whatever the buffer held before.
TEST_P(OdbcWide, NulTerminatedLengthIsRejectedForOutputBuffers)
{
    Bytes buffer(16, 0);
    // A mark that must survive, since a refused call may not touch the buffer.
    buffer[0] = 'z';
    bool truncated = false;
    // -3 is the value of SQL_NTS. It is refused here with the length in bytes and below with the
    // length in units.
    EXPECT_THROW(m_converter.ConvertWStringToSQLWCHARString(tavro_wstring(L"abc"), buffer.data(), -3, true, truncated),
                 InvalidArgumentException);
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] {
                  m_converter.ConvertWStringToSQLWCHARString(tavro_wstring(L"abc"), buffer.data(), -3, false,
                                                             truncated);
              }));
    EXPECT_EQ('z', buffer[0]);
    // Other negative lengths are refused as well, but under a different message key.
    EXPECT_EQ("ICUBadInputLength", RaisedKey([&] {
                  m_converter.ConvertWStringToSQLWCHARString(tavro_wstring(L"abc"), buffer.data(), -1, true, truncated);
              }));
}

TEST_P(OdbcWide, DecodingWideApplicationText)
{
    // The count of 3 is needed: built from the literal alone, the string would end at the embedded
    // zero.
    const Bytes text = IcuEncode(std::u16string(u"a\0b", 3), GetParam());
    tavro_wstring out;
    m_converter.ConvertSQLWCHARCharsToWString(text.data(), 3, false, out);
    EXPECT_EQ(u"a", Units(out)) << "an embedded terminator ends the text";
    m_converter.ConvertSQLWCHARCharsToWString(text.data(), -3, false, out);
    EXPECT_EQ(u"a", Units(out));

    const Bytes pair = IcuEncode(u"x\U0001F600y", GetParam());
    // The length is in bytes here: 8 in UTF-16LE, 12 in UTF-32LE and 6 in UTF-8 for the same three
    // characters.
    m_converter.ConvertSQLWCHARCharsToWString(pair.data(), static_cast<int32_t>(pair.size()), true, out);
    EXPECT_EQ(u"x\U0001F600y", Units(out));

    // A null pointer gives a null string whatever the length says, while a real pointer with
    // length 0 gives an empty string that is not null.
    m_converter.ConvertSQLWCHARCharsToWString(nullptr, 3, true, out);
    EXPECT_TRUE(out.IsNull());
    m_converter.ConvertSQLWCHARCharsToWString(text.data(), 0, true, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_EQ(0, out.GetLength());
    // With units of one byte every byte length is aligned, so the error can arise only in the
    // wider encodings, here with 3 or 5 bytes.
    if (m_unit > 1)
    {
        EXPECT_EQ("StrByteAlignErr",
                  RaisedKey([&] { m_converter.ConvertSQLWCHARCharsToWString(text.data(), m_unit + 1, true, out); }));
    }
    // Counts bytes up to the first zero unit, so the "b" behind it does not matter.
    EXPECT_EQ(m_unit, m_converter.GetSQLWCHARStringLength(text.data()));
}

TEST_P(OdbcWide, LengthsAndNarrowInput)
{
    EXPECT_EQ(3 * m_unit, m_converter.GetLengthAsSQLWCHARString(tavro_wstring(L"abc"), true));
    EXPECT_EQ(3, m_converter.GetLengthAsSQLWCHARString(tavro_wstring(L"abc"), false));
    EXPECT_EQ(0, m_converter.GetLengthAsSQLWCHARString(tavro_wstring(), true));

    const uint8_t narrow[] = "0123456789";
    const int64_t bytesPerPoint = EncodingInfo::GetMaxBytesInCodePoint(GetParam());
    const int64_t unitsPerPoint = EncodingInfo::GetMaxCodeUnitsInCodePoint(GetParam());
    // A worst-case size: 10 narrow bytes plus a terminator, each taken as the longest code point.
    // For UTF-16LE that is 11 * 4 = 44 bytes, or 22 units in the next check.
    EXPECT_EQ(11 * bytesPerPoint, m_converter.GetSQLCHARToSQLWCHARMaxBufferLength(narrow, 10, true, true));
    EXPECT_EQ(11 * unitsPerPoint, m_converter.GetSQLCHARToSQLWCHARMaxBufferLength(narrow, 10, false, true));
    // With -3 the ten digits are counted up to their NUL, and the last argument leaves the
    // terminator out.
    EXPECT_EQ(10 * bytesPerPoint, m_converter.GetSQLCHARToSQLWCHARMaxBufferLength(narrow, -3, true, false));
    EXPECT_EQ("InvalidNullParam",
              RaisedKey([&] { m_converter.GetSQLCHARToSQLWCHARMaxBufferLength(nullptr, 10, true, true); }));

    tavro_wstring out;
    // The closing zero is what ends the text in the call with length -3.
    const uint8_t latin[] = {'c', 'a', 'f', 0xE9, 0};
    m_converter.ConvertSQLCHARCharsToWString(latin, ENC_LATIN1, -3, true, out);
    EXPECT_EQ(u"caf\u00E9", Units(out));
    m_converter.ConvertSQLCHARCharsToWString(latin, ENC_LATIN1, 2, false, out);
    EXPECT_EQ(u"ca", Units(out)) << "narrow lengths count bytes";
    EXPECT_EQ("ICUBadInputLength",
              RaisedKey([&] { m_converter.ConvertSQLCHARCharsToWString(latin, ENC_LATIN1, -5, true, out); }));
    m_converter.ConvertSQLCHARCharsToWString(nullptr, ENC_LATIN1, 2, true, out);
    EXPECT_TRUE(out.IsNull());
}

// Narrow text straight into a wide buffer writes what decoding it and then
// encoding the string writes, byte for byte, and gives the same length and
// cut: ASCII statement texts take a shorter way there, any other text and
// any buffer too small for the whole text the two steps themselves.
TEST_P(OdbcWide, NarrowTextIntoWideBuffersAsDecodingThenEncoding)
{
    struct Case
    {
        const char* m_name;
        std::string m_bytes;
        int32_t m_length;
        EncodingType m_appEncoding;
    };
    // The lengths matter as much as the bytes: "abcdef" with 3 must stop after "abc", while the
    // text with a NUL inside must be carried whole because its length is given.
    const std::vector<Case> cases = {
        {"terminated ASCII", "SELECT n FROM t", SQL_NTS, ENC_UTF_8},
        {"ASCII by length", "abcdef", 3, ENC_UTF_8},
        {"embedded NUL by length", std::string("ab\0cd", 5), 5, ENC_UTF_8},
        {"empty", "", SQL_NTS, ENC_UTF_8},
        {"empty by length", "x", 0, ENC_UTF_8},
        {"UTF-8 beyond ASCII", "caf\xC3\xA9 \xE2\x82\xAC", SQL_NTS, ENC_UTF_8},
        {"malformed UTF-8", "ab\xC3", SQL_NTS, ENC_UTF_8},
        {"ASCII in Latin-1", "abc", SQL_NTS, ENC_LATIN1},
        {"Latin-1 beyond ASCII", "caf\xE9", SQL_NTS, ENC_LATIN1},
    };
    const EncodingType before = tavro_wstring::s_appCharEncoding.load();
    for (const Case& c : cases)
    {
        // The narrow side's encoding is not an argument of the calls below, so it is set through
        // this global for each case.
        tavro_wstring::s_appCharEncoding = c.m_appEncoding;
        const auto* narrow = reinterpret_cast<const uint8_t*>(c.m_bytes.c_str());
        // One unit for each narrow byte plus the terminator. This is exact for ASCII but not in
        // general: "caf\xE9" gives 5, while its UTF-8 form needs 6 with the terminator. The
        // largest room below covers such growth.
        const int32_t units = static_cast<int32_t>(c.m_bytes.size()) + 1;
        for (const bool inBytes : {false, true})
        {
            // Too small for any unit, one unit short of the whole text with
            // its terminator, an exact fit and ample room.
            for (const int32_t room : {1, units - 1, units, 4 * units + 3})
            {
                const int32_t bufferLength = inBytes ? room * m_unit : room;
                // Sized for the largest room at 4 bytes a unit, with 8 bytes to spare. Both
                // buffers start with the same fill, so comparing them whole also catches stray
                // writes behind the output.
                Bytes expected(static_cast<size_t>(4 * units + 3) * 4 + 8, 0xAB);
                Bytes actual = expected;
                // The two flags start out different, so they can agree only if the calls set them.
                bool expectedCut = false;
                bool actualCut = true;
                // Naming the base class skips virtual dispatch and runs its version, which serves
                // as the reference. The plain call below runs the converter's own.
                const int32_t expectedLength = m_converter.IODBCStringConverter::ConvertSQLCHARToSQLWCHARString(
                    narrow, c.m_length, expected.data(), bufferLength, inBytes, expectedCut);
                const int32_t actualLength = m_converter.ConvertSQLCHARToSQLWCHARString(
                    narrow, c.m_length, actual.data(), bufferLength, inBytes, actualCut);
                const std::string where =
                    std::string(c.m_name) + ", room " + std::to_string(room) + (inBytes ? " bytes" : " units");
                EXPECT_EQ(expectedLength, actualLength) << where;
                EXPECT_EQ(expectedCut, actualCut) << where;
                EXPECT_EQ(expected, actual) << where;
            }
        }
    }
    // The checks in the loops are EXPECT and not ASSERT, so a failed one does not return early and
    // this line is still reached.
    tavro_wstring::s_appCharEncoding = before;
}

TEST_P(OdbcWide, ThreadsShareOneConverter)
{
    constexpr int THREADS = 16;
    StartLine start(THREADS);
    // One slot for each thread, so counting needs no lock. The slots are read only after the
    // joins.
    std::vector<int> failures(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it. The
        // references stay valid since all threads are joined before the test returns.
        threads.emplace_back([&, t] {
            // A different seed for each thread gives different texts, so state mixed up between
            // threads would show as wrong output.
            std::mt19937 random(static_cast<unsigned>(t) + 100u);
            const std::u16string text = RandomText(random, Repertoire(ENC_UTF_8), 200);
            const Bytes expected = IcuEncode(text, GetParam());
            const tavro_wstring wide = WString(text);
            // The spare 8 bytes hold the terminator, at most 4 bytes, so no conversion here should
            // be cut.
            Bytes buffer(expected.size() + 8);
            start.Wait();
            for (int i = 0; i < 300; ++i)
            {
                bool truncated = true;
                const int32_t n = m_converter.ConvertWStringToSQLWCHARString(
                    wide, buffer.data(), static_cast<int32_t>(buffer.size()), true, truncated);
                tavro_wstring back;
                m_converter.ConvertSQLWCHARCharsToWString(buffer.data(), n, true, back);
                if (truncated || n != static_cast<int32_t>(expected.size()) ||
                    !std::equal(expected.begin(), expected.end(), buffer.begin()) || Units(back) != text)
                {
                    ++failures[static_cast<size_t>(t)];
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
}

// UTF-16LE and UTF-32LE are the two driver managers' encodings; UTF-8 and
// UTF-16BE take the converter's ICU path and its other direct form.
INSTANTIATE_TEST_SUITE_P(DriverManagerEncodings, OdbcWide,
                         testing::Values(ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE, ENC_UTF_8),
                         [](const testing::TestParamInfo<EncodingType>& param) {
                             std::string name = ICUUtils::GetEncoding(param.param);
                             // GoogleTest allows only letters, digits and underscores in test
                             // names, so a name like UTF-16LE has to lose its hyphen.
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// ASCII runs and terminators are found wherever they end in texts longer and
// shorter than the blocks the converters take at a time: decoding, encoding
// and widening each give what the text spelled out unit by unit gives.
TEST(OdbcAsciiRuns, EveryLengthAndEveryPlaceOfTheFirstOtherUnit)
{
    ODBCStringConverter converter(Wide(), ENC_UTF_16LE);
    const EncodingType before = tavro_wstring::s_appCharEncoding.load();
    tavro_wstring::s_appCharEncoding = ENC_UTF_8;
    for (size_t length = 0; length <= 70; ++length)
    {
        // -1: all ASCII; else U+00E9 (or a zero unit) at that place.
        for (int64_t other = -1; other < static_cast<int64_t>(length); ++other)
        {
            std::u16string units;
            std::string utf8;
            for (size_t i = 0; i < length; ++i)
            {
                const bool isOther = (static_cast<int64_t>(i) == other);
                // Gives '!' up to 'f' for the lengths used here: ASCII, never zero, and different
                // from one place to the next, so a shifted or repeated block is noticed.
                const char ascii = static_cast<char>('!' + i % 90);
                units.push_back(isOther ? u'\u00E9' : static_cast<char16_t>(ascii));
                // U+00E9 is one unit but two bytes in UTF-8, so behind it the two forms no longer
                // share offsets: 3 units with the other at place 1 make 4 bytes.
                utf8 += isOther ? std::string("\xC3\xA9") : std::string(1, ascii);
            }
            const std::string where = std::to_string(length) + " units, other at " + std::to_string(other);

            tavro_wstring decoded;
            Wide().ConvertToWString(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int32_t>(utf8.size()),
                                    ENC_UTF_8, decoded);
            EXPECT_EQ(units, Units(decoded)) << where;
            EXPECT_EQ(utf8, WString(units).GetAsEncodedBytes(ENC_UTF_8)) << where;

            // An exact fit of text and terminator, so the comparison below covers each byte of the
            // buffer.
            Bytes wide(2 * units.size() + 2, 0xAB);
            bool cut = true;
            const int32_t written = converter.ConvertSQLCHARToSQLWCHARString(
                reinterpret_cast<const uint8_t*>(utf8.c_str()), SQL_NTS, wide.data(),
                static_cast<int32_t>(units.size()) + 1, false, cut);
            Bytes expected;
            for (const char16_t unit : units)
            {
                // Low byte first, as UTF-16LE wants: U+00E9 becomes E9 00.
                expected.push_back(static_cast<uint8_t>(unit));
                expected.push_back(static_cast<uint8_t>(unit >> 8));
            }
            expected.push_back(0);
            expected.push_back(0);
            EXPECT_EQ(static_cast<int32_t>(units.size()), written) << where;
            EXPECT_FALSE(cut) << where;
            EXPECT_EQ(expected, wide) << where;

            // A zero unit in the other's place ends wide text of a given
            // length there.
            if (other >= 0)
            {
                std::u16string withZero = units;
                withZero[static_cast<size_t>(other)] = 0;
                tavro_wstring ended;
                // Passing the units' memory as it stands relies on a little-endian host, where
                // char16_t already has the UTF-16LE layout.
                converter.ConvertSQLWCHARCharsToWString(reinterpret_cast<const uint8_t*>(withZero.data()),
                                                        static_cast<int32_t>(length), false, ended);
                EXPECT_EQ(units.substr(0, static_cast<size_t>(other)), Units(ended)) << where;
            }
        }
    }
    tavro_wstring::s_appCharEncoding = before;
}

// The ICU path keeps its converters clean after a cut conversion.
TEST(OdbcIcuPath, CutConversionLeavesNoStateBehind)
{
    ODBCStringConverter converter(Wide(), ENC_SHIFT_JIS);
    Bytes buffer(16, 0xEE);
    bool truncated = false;
    const tavro_wstring kana(L"a\u30AB\u30AB");
    // The text needs 1 + 2 + 2 = 5 bytes. With one kept for the terminator only 4 remain, so "a"
    // and one kana make 3 and the second kana is dropped whole.
    EXPECT_EQ(3, converter.ConvertWStringToSQLWCHARString(kana, buffer.data(), 5, true, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(0, buffer[3]) << "the terminator replaces the cut character's first byte";
    EXPECT_EQ(0xEE, buffer[4]);
    Bytes next(16, 0xEE);
    EXPECT_EQ(2, converter.ConvertWStringToSQLWCHARString(tavro_wstring(L"xy"), next.data(), 16, true, truncated));
    EXPECT_FALSE(truncated);
    // Compares three bytes so that the terminator after "xy" is covered too.
    EXPECT_EQ(0, std::memcmp(next.data(), "xy\0", 3));
}

// Right trimmers --------------------------------------------------------------

TEST(RightTrim, InPlaceForms)
{
    struct Case
    {
        EncodingType encoding;
        std::u16string text;
        std::u16string trimmed;
    };
    // Only spaces and tabs go; U+00A0 and U+2000 stay. U+0920 in UTF-16BE is the bytes 09 20, a
    // tab and a space if read singly, so it catches a trimmer that looks at bytes instead of
    // units.
    const Case cases[] = {
        {ENC_UTF_16LE, u"ab  ", u"ab"},
        {ENC_UTF_16LE, u" \t \t", u""},
        {ENC_UTF_16LE, u"ab\u00A0", u"ab\u00A0"},
        {ENC_UTF_16BE, u"x\t ", u"x"},
        {ENC_UTF_32LE, u"q \t", u"q"},
        {ENC_UTF_32BE, u"\u2000 ", u"\u2000"},
        {ENC_UTF_8, u"a\t \t", u"a"},
        {ENC_LATIN1, u"\u00E9  ", u"\u00E9"},
        {ENC_CP1252, u"\u20AC\t", u"\u20AC"},
        {ENC_UTF_16BE, u"\u0920", u"\u0920"},
    };
    for (const Case& c : cases)
    {
        AutoPtr<RightTrimmer> trimmer = RightTrimmer::CreateRightTrimmer(c.encoding, Wide());
        const Bytes bytes = IcuEncode(c.text, c.encoding);
        const RightTrimResult result = trimmer->RightTrim(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The result points into the caller's own bytes and only the length shrinks, even when
        // nothing is left.
        EXPECT_EQ(bytes.data(), result.m_data) << "in place";
        EXPECT_EQ(IcuEncode(c.trimmed, c.encoding), Bytes(result.m_data, result.m_data + result.m_byteLength))
            << ICUUtils::GetEncoding(c.encoding);
    }
}

TEST(RightTrim, OddTrailingByteAndEmptyInput)
{
    AutoPtr<RightTrimmer> trimmer = RightTrimmer::CreateRightTrimmer(ENC_UTF_16LE, Wide());
    // Four whole units and a stray byte. The stray byte is dropped first, then the two spaces,
    // which leaves 4 bytes.
    const uint8_t text[] = {'a', 0, 'b', 0, ' ', 0, ' ', 0, 'x'};
    EXPECT_EQ(4u, trimmer->RightTrim(text, 9).m_byteLength);
    EXPECT_EQ(0u, trimmer->RightTrim(text, 1).m_byteLength);
    // A null pointer gives an empty result although the length says 8.
    EXPECT_EQ(0u, trimmer->RightTrim(nullptr, 8).m_byteLength);
}

TEST(RightTrim, OtherEncodingsAreDecodedIntoTheTrimmersBuffer)
{
    for (EncodingType encoding : {ENC_SHIFT_JIS, ENC_IBM037, ENC_CESU_8, ENC_ISO_2022_JP})
    {
        AutoPtr<RightTrimmer> trimmer = RightTrimmer::CreateRightTrimmer(encoding, Wide());
        // The space between the kana and the "a" must stay; only the run at the end is trimmed.
        const Bytes bytes = IcuEncode(u"\u30AB a \t ", encoding);
        const RightTrimResult result = trimmer->RightTrim(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The trimmed text is a new encoding held by the trimmer, so it has to be read while the
        // trimmer is alive.
        EXPECT_NE(bytes.data(), result.m_data);
        EXPECT_EQ(IcuEncode(u"\u30AB a", encoding), Bytes(result.m_data, result.m_data + result.m_byteLength))
            << ICUUtils::GetEncoding(encoding);
    }
}

// Malformed bytes decode to U+FFFD, whose Shift-JIS substitute is longer than
// the byte it replaced: the trimmer grows its buffer instead of failing.
TEST(RightTrim, MalformedInputThatGrowsIsStillTrimmed)
{
    AutoPtr<RightTrimmer> trimmer = RightTrimmer::CreateRightTrimmer(ENC_SHIFT_JIS);
    // Three malformed bytes and a space. With substitutes of two bytes the trimmed text takes 6
    // bytes, more than the 4 that came in.
    const Bytes bytes = {0xFF, 0xFF, 0xFF, ' '};
    const RightTrimResult result = trimmer->RightTrim(bytes.data(), 4);
    tavro_wstring decoded;
    // The expected bytes come from doing the steps one by one: decode, trim the string, encode
    // again.
    Wide().ConvertToWString(bytes.data(), 4, ENC_SHIFT_JIS, decoded);
    decoded.RTrim();
    EXPECT_EQ(IcuEncode(Units(decoded), ENC_SHIFT_JIS), Bytes(result.m_data, result.m_data + result.m_byteLength));
}
