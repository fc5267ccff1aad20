// Strings returned in wide application buffers, in the driver manager's
// encoding (the program runs once with 2-byte and once with 4-byte units).
#include "ODBC/DiagManager.h"
#include "ODBC/TavroWStringHelper.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InvalidArgumentException.h"

#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CountingMessageSource;
using FerrowTest::ODBCTestEnvironment;
using FerrowTest::W;
using FerrowTest::WideBuffer;

namespace {

// The diagnostics object is the listener that the helper posts its truncation warnings to. Each
// test gets a fresh fixture, so the records counted are its own.
class WStringHelperTest : public ::testing::Test
{
protected:
    WStringHelperTest() : m_diagnostics(m_source, tavro_wstring(), tavro_wstring()) {}

    // Bytes per code unit, 2 or 4. Expected byte lengths are computed from it so that the same
    // tests hold in both encodings.
    int Unit() const { return ODBCTestEnvironment::CodeUnitBytes(); }

    // Reads the record count from the header, which is record 0. It counts records of every kind,
    // so it equals the number of warnings only while nothing else is posted.
    int16_t Warnings()
    {
        int32_t count = 0;
        bool truncated = false;
        m_diagnostics.GetField(0, 2 /* SQL_DIAG_NUMBER */, 0, true, &count, truncated, nullptr);
        return static_cast<int16_t>(count);
    }

    // Declared before m_diagnostics, which is constructed with it.
    CountingMessageSource m_source;
    DiagManager m_diagnostics;
};

TEST_F(WStringHelperTest, LengthsInCharactersFitOrCutAtTheLastCodeUnit)
{
    struct Case
    {
        const char* text;
        // Includes the terminator: 5 holds "abcd" whole but cuts "abcde" to four characters, and 1
        // leaves room for the terminator alone.
        int16_t bufferLength;
        const char* written;
        bool truncated;
    };
    // "é" and "€" take one code unit in both encodings.
    const Case cases[] = {{"abcd", 5, "abcd", false}, {"abcde", 5, "abcd", true}, {"", 3, "", false},
                          {"h\xC3\xA9llo \xE2\x82\xAC", 8, "h\xC3\xA9llo \xE2\x82\xAC", false},
                          {"h\xC3\xA9llo \xE2\x82\xAC", 3, "h\xC3\xA9", true}, {"x", 1, "", true}};
    // The second, fifth and sixth cases are cut, which gives the three warnings expected after the
    // loop. The text with "é" and "€" has 7 characters, so 8 units hold it and 3 units keep two
    // characters.
    for (const Case& c : cases)
    {
        WideBuffer buffer(16);
        int16_t total = -99;
        // Starts as the opposite of the expected value, so a call that never sets the flag fails
        // the check.
        bool truncated = !c.truncated;
        TavroWStringHelper::ExtractWStringForODBCReturnValue(W(c.text), true, buffer.Data(), c.bufferLength, &total,
                                                             &m_diagnostics, &truncated);
        EXPECT_EQ(c.written, buffer.Text()) << c.text;
        EXPECT_EQ(c.truncated, truncated) << c.text;
        // The total is the length of the full text, also when the written text was cut.
        EXPECT_EQ(W(c.text).GetLength(), total) << c.text;
    }
    // One 01004 warning per cut, posted to the listener given.
    EXPECT_EQ(3, Warnings());
    EXPECT_TRUE(m_diagnostics.HasWarning());
    EXPECT_TRUE(m_diagnostics.HasRecordWithODBC3xState(SQLState("01004")));
}

TEST_F(WStringHelperTest, LengthsInBytesHoldWholeCodeUnitsOnly)
{
    // Room for one character and the terminator, then half a unit short of it.
    WideBuffer fits(4);
    int32_t total = 0;
    bool truncated = true;
    // The false argument makes both lengths count bytes. Two units hold "a" and the terminator,
    // while the total reports the 2 * Unit() bytes of the full "ab".
    TavroWStringHelper::ExtractWStringForODBCReturnValue(W("ab"), false, fits.Data(), 2 * Unit(), &total, nullptr,
                                                         &truncated);
    EXPECT_EQ("a", fits.Text());
    EXPECT_TRUE(truncated);
    EXPECT_EQ(2 * Unit(), total);

    WideBuffer shortOfOne(4);
    // With 2-byte units this is 2 bytes, exactly one unit. With 4-byte units it is 6 bytes, one
    // and a half units, of which only the whole one counts. Either way just the terminator fits.
    TavroWStringHelper::ExtractWStringForODBCReturnValue(W("ab"), false, shortOfOne.Data(), 2 * Unit() - 2, &total,
                                                         nullptr, &truncated);
    EXPECT_EQ("", shortOfOne.Text());
    EXPECT_TRUE(truncated);
    // Nothing posted without a listener.
    EXPECT_FALSE(m_diagnostics.HasWarning());
}

TEST_F(WStringHelperTest, ACharacterOutsideTheBasicPlaneIsWrittenWholeOrNotAtAll)
{
    const tavro_wstring text = W("a\xF0\x9F\x98\x80"); // "a" and U+1F600
    // U+1F600 is a surrogate pair in UTF-16, giving 1 + 2 = 3 units, but a single unit in UTF-32,
    // giving 1 + 1 = 2.
    const int16_t unitsOfText = (2 == Unit()) ? 3 : 2;
    WideBuffer exact(8);
    int16_t total = 0;
    bool truncated = true;
    TavroWStringHelper::ExtractWStringForODBCReturnValue(text, true, exact.Data(), static_cast<int16_t>(unitsOfText + 1),
                                                         &total, nullptr, &truncated);
    EXPECT_EQ("a\xF0\x9F\x98\x80", exact.Text());
    EXPECT_FALSE(truncated);
    EXPECT_EQ(unitsOfText, total);

    WideBuffer oneShort(8);
    // One unit too few. In UTF-16 the 3 units would hold "a", half of the pair and the terminator;
    // the half is dropped, because a lone surrogate is not a valid character.
    TavroWStringHelper::ExtractWStringForODBCReturnValue(text, true, oneShort.Data(), static_cast<int16_t>(unitsOfText),
                                                         &total, nullptr, &truncated);
    EXPECT_EQ("a", oneShort.Text());
    EXPECT_TRUE(truncated);
}

TEST_F(WStringHelperTest, NullBufferGivesTheLengthOnlyAndZeroLengthCuts)
{
    int32_t total = 0;
    bool truncated = true;
    // Without a buffer the call is a pure length query: the -1 is not refused, and nothing counts
    // as cut.
    TavroWStringHelper::ExtractWStringForODBCReturnValue(W("hello"), false, nullptr, -1, &total, &m_diagnostics,
                                                         &truncated);
    EXPECT_EQ(5 * Unit(), total);
    EXPECT_FALSE(truncated);
    EXPECT_FALSE(m_diagnostics.HasWarning());

    WideBuffer untouched(4);
    // A real buffer of length zero is different: not even a terminator is written, yet the text
    // counts as cut and a warning is posted. The total is in characters here, so 5 and not 5 *
    // Unit().
    TavroWStringHelper::ExtractWStringForODBCReturnValue(W("hello"), true, untouched.Data(), 0, &total,
                                                         &m_diagnostics, &truncated);
    EXPECT_TRUE(untouched.IsUntouched());
    EXPECT_TRUE(truncated);
    EXPECT_EQ(5, total);
    EXPECT_TRUE(m_diagnostics.HasWarning());
}

TEST_F(WStringHelperTest, NegativeBufferLengthsAreRefusedBeforeAnythingIsWritten)
{
    for (int32_t length : {-1, -3, -100})
    {
        WideBuffer buffer(4);
        // A marker value: finding it unchanged after the exception shows that the length is
        // checked before the total is stored.
        int32_t total = 1234;
        EXPECT_THROW(TavroWStringHelper::ExtractWStringForODBCReturnValue(W("abc"), true, buffer.Data(), length, &total,
                                                                          &m_diagnostics, nullptr),
                     InvalidArgumentException)
            << length;
        EXPECT_TRUE(buffer.IsUntouched());
        EXPECT_EQ(1234, total);
    }
}

TEST_F(WStringHelperTest, ShortTotalLengthSaturatesWhereTheTextIsLonger)
{
    // Longer than the 32767 an int16_t can hold. Plain narrowing would typically give 40000 -
    // 65536 = -25536, a negative length.
    const tavro_wstring longText('x', 40000);
    int16_t total = 0;
    TavroWStringHelper::ExtractWStringForODBCReturnValue(longText, true, nullptr, 0, &total, nullptr, nullptr);
    EXPECT_EQ(32767, total);
    int32_t wide = 0;
    // The same query with a 32-bit total returns the true length, so the limit comes from the type
    // of the total.
    TavroWStringHelper::ExtractWStringForODBCReturnValue(longText, true, nullptr, 0, &wide, nullptr, nullptr);
    EXPECT_EQ(40000, wide);
}

} // namespace

namespace {

// The program runs once per wide encoding: the setting must have taken.
TEST(WideEncodingTest, TheDriverManagerEncodingFollowsTheSetting)
{
    const char* wide = std::getenv("FERROW_TEST_WIDE");
    // The null check comes first because comparing a std::string with a null pointer is undefined.
    // An unset variable, or any value other than "UTF-32", means the 2-byte encoding is expected.
    const bool utf32 = (nullptr != wide) && (std::string("UTF-32") == wide);
    EXPECT_EQ(utf32 ? ENC_UTF_32LE : ENC_UTF_16LE, ODBCTestEnvironment::WideEncoding());
    EXPECT_EQ(utf32 ? 4 : 2, ODBCTestEnvironment::CodeUnitBytes());
}

} // namespace
