// What the cross-check cannot pin for the approximate and date-time rows,
// as exact bytes through the rows switched on: the texts of doubles and
// singles, wide text in the buffer's own encoding, a TIME(3) value at every
// buffer length around its text, timestamp wide text at its limit, the
// 64-bit integer boundaries, interval leading precisions, and text under a
// comma locale.
#include "bulk_testing.h"

#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BufferOf;
using FerrowTest::BulkCellSpec;
using FerrowTest::BulkCrossCheck;
using FerrowTest::BulkLayout;
using FerrowTest::BulkRowOutcome;
using FerrowTest::BulkSourceValue;
using FerrowTest::Untouched;

namespace {

// The converted value starts this many bytes into a row's slot, so reading m_slot directly has to
// skip them.
constexpr int64_t GUARD = BulkCrossCheck::GUARD;


// The text's characters, each widened to the code unit, little-endian.
std::string Utf16(const std::string& in_text)
{
    // Right for ASCII text only: "20" becomes the bytes 32 00 30 00 in hex. No terminator is
    // added, so callers append two zero bytes themselves.
    std::string wide;
    for (const char c : in_text)
    {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// The fraction counts billionths of a second, so 789000000 stands for .789. The rest of the time
// is fixed at 12:34:56.
BulkSourceValue Time(unsigned int in_fraction)
{
    TDWTime time;
    time.Hour = 12;
    time.Minute = 34;
    time.Second = 56;
    time.Fraction = in_fraction;
    return BulkSourceValue::Of(time);
}

class BulkApproxDateTimeExactTest : public ::testing::Test
{
protected:
    BulkRowOutcome One(const BulkCellSpec& in_spec, const BulkSourceValue& in_value)
    {
        std::vector<BulkRowOutcome> rows =
            m_check.ConvertInSwitchedOnRows(in_spec, {in_value}, BulkLayout::COLUMN_WISE);
        // A wrong number of rows fails the test without ending it, so the next line gives a
        // default outcome when there is no row to return.
        EXPECT_EQ(1u, rows.size());
        return rows.empty() ? BulkRowOutcome() : rows[0];
    }

    // The text of the value in a narrow buffer with room to spare.
    std::string Text(int16_t in_sqlType, const BulkSourceValue& in_value)
    {
        const BulkRowOutcome row = One({in_sqlType, SQL_C_CHAR, 64}, in_value);
        EXPECT_EQ("", row.m_key);
        // The reported length leaves out the terminator. One more byte is read so that the
        // terminator can be checked before it is cut off.
        const std::string text = BufferOf(row, static_cast<size_t>(row.m_length) + 1);
        EXPECT_EQ('\0', text.back());
        return text.substr(0, text.size() - 1);
    }

    BulkCrossCheck m_check;
};

// The value is a double for singles too, and the loop over the singles narrows it to float before
// the conversion.
struct TextCase
{
    int16_t m_sqlType;
    double m_value;
    const char* m_text;
};

TEST_F(BulkApproxDateTimeExactTest, ApproximateTextsAsTheyAreWritten)
{
    // Doubles keep 15 significant digits, so 2/3 ends in a rounded 7. Plain notation reaches down
    // to 1e-15 and ends below 1e15, exponents have at least three digits, and negative zero loses
    // its sign.
    const TextCase cases[] = {
        {SQL_DOUBLE, 0.0, "0"},
        {SQL_DOUBLE, -0.0, "0"},
        {SQL_DOUBLE, 0.1, "0.1"},
        {SQL_DOUBLE, -2.5, "-2.5"},
        {SQL_DOUBLE, 1.0 / 3, "0.333333333333333"},
        {SQL_DOUBLE, 2.0 / 3, "0.666666666666667"},
        {SQL_DOUBLE, 2147483648.5, "2147483648.5"},
        {SQL_DOUBLE, 1e15, "1e+015"},
        {SQL_DOUBLE, 1e-15, "0.000000000000001"},
        {SQL_DOUBLE, 1e-16, "1e-016"},
        {SQL_DOUBLE, 1e300, "1e+300"},
        {SQL_DOUBLE, DBL_MAX, "1.79769313486232e+308"},
        {SQL_FLOAT, DBL_MAX, "1.79769313486232e+308"},
        {SQL_DOUBLE, std::nan(""), "NaN"},
        {SQL_DOUBLE, -HUGE_VAL, "-INFINITY"},
    };
    for (const TextCase& c : cases)
    {
        EXPECT_EQ(c.m_text, Text(c.m_sqlType, BulkSourceValue::Of(c.m_value))) << c.m_value;
    }
    // Singles keep 7 significant digits, so 1/3 gives seven threes. 3e9 already takes an exponent,
    // although the double 2147483648.5 above does not.
    const TextCase singles[] = {
        {SQL_REAL, 1.0 / 3, "0.3333333"},     {SQL_REAL, 0.000123456, "0.000123456"}, {SQL_REAL, 3e9, "3e+009"},
        {SQL_REAL, FLT_MAX, "3.402823e+038"}, {SQL_REAL, 1e-8, "1e-008"},
    };
    for (const TextCase& c : singles)
    {
        // Without the cast the source would be a double and not the single that SQL_REAL stands
        // for.
        EXPECT_EQ(c.m_text, Text(c.m_sqlType, BulkSourceValue::Of(static_cast<float>(c.m_value)))) << c.m_value;
    }
}

TEST_F(BulkApproxDateTimeExactTest, ExponentTextIsNeverCutInsideTheExponent)
{
    // A cut exponent would read as another number: 1e+015 in 4 bytes is
    // refused. A cut fraction keeps no dangling point.
    const BulkRowOutcome cut = One({SQL_DOUBLE, SQL_C_CHAR, 4}, BulkSourceValue::Of(1e15));
    // The length is that of the whole text "1e+015", although nothing was written.
    EXPECT_EQ(6, cut.m_length);
    EXPECT_EQ("NumericValOutOfRange", cut.m_key);
    EXPECT_TRUE(Untouched(cut));

    const BulkRowOutcome fraction = One({SQL_DOUBLE, SQL_C_CHAR, 5}, BulkSourceValue::Of(123.456));
    // Five bytes leave room for four characters, "123.", and the point is then dropped. The text
    // takes four bytes with its terminator, while the length still tells of all 7 characters of
    // "123.456".
    EXPECT_EQ(7, fraction.m_length);
    EXPECT_EQ(CONV_FRACTIONAL_TRUNCATION, fraction.m_state);
    EXPECT_EQ(std::string("123\0", 4), BufferOf(fraction, 4));
}

TEST_F(BulkApproxDateTimeExactTest, WideTextTakesTheBuffersOwnEncoding)
{
    BulkCellSpec spec{SQL_DOUBLE, SQL_C_WCHAR, 8};
    spec.m_cEncoding = ENC_UTF_16LE;
    const BulkRowOutcome half = One(spec, BulkSourceValue::Of(0.5));
    // Three characters of two bytes each make 6, and the terminator fills the remaining two of the
    // 8 bytes.
    EXPECT_EQ(6, half.m_length);
    // The explicit size is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(std::string("\x30\0\x2E\0\x35\0\0\0", 8), BufferOf(half, 8));

    // The driver manager speaks UTF-16LE; the buffer says UTF-32BE.
    FerrowTest::ScopedDriverManagerEncoding driverManager(ENC_UTF_16LE);
    // Four characters of four bytes, the terminator among them, fill the 16 bytes exactly. The
    // length is 12, and each character has its value in the last byte.
    spec.m_octetLength = 16;
    spec.m_cEncoding = ENC_UTF_32BE;
    const BulkRowOutcome big = One(spec, BulkSourceValue::Of(0.5));
    EXPECT_EQ(12, big.m_length);
    EXPECT_EQ(std::string("\0\0\0\x30\0\0\0\x2E\0\0\0\x35\0\0\0\0", 16), BufferOf(big, 16));
}

// A TIME(3) value 12:34:56.789 into CHAR buffers around its text.
TEST_F(BulkApproxDateTimeExactTest, TimeTextCutsItsFractionToTheRoom)
{
    // A state of -1 means that no diagnostic is expected, and a null text means that the value is
    // refused and the buffer left as it was.
    struct Case
    {
        int64_t m_buffer;
        unsigned int m_fraction;
        const char* m_text;
        int64_t m_length;
        int32_t m_state;
    };
    // One byte goes to the terminator, so 11 bytes hold "12:34:56.7". With 9 bytes "12:34:56"
    // would fit, yet a nonzero fraction is refused there. The second row warns despite ample room,
    // because precision 3 drops the digits 456.
    const Case cases[] = {
        {64, 789000000, "12:34:56.789", 12, -1},
        {64, 789123456, "12:34:56.789", 12, CONV_STRING_TRUNCATION},
        {64, 0, "12:34:56", 8, -1},
        {13, 789000000, "12:34:56.789", 12, -1},
        {11, 789000000, "12:34:56.7", 12, CONV_STRING_TRUNCATION},
        // Every fraction digit dropped still warns.
        {10, 789000000, "12:34:56", 12, CONV_STRING_TRUNCATION},
        {9, 789000000, nullptr, 12, CONV_NUMERIC_OUT_OF_RANGE},
        {8, 0, nullptr, 8, CONV_NUMERIC_OUT_OF_RANGE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_buffer << " bytes, fraction " << c.m_fraction);
        BulkCellSpec spec{SQL_TYPE_TIME, SQL_C_CHAR, c.m_buffer};
        spec.m_sqlPrecision = 3;
        const BulkRowOutcome row = One(spec, Time(c.m_fraction));
        EXPECT_EQ(c.m_length, row.m_length);
        EXPECT_EQ(c.m_state, row.m_state);
        if (nullptr == c.m_text)
        {
            EXPECT_TRUE(Untouched(row));
        }
        else
        {
            // The added zero byte makes the comparison cover the terminator right after the cut
            // text.
            EXPECT_EQ(std::string(c.m_text) + '\0', BufferOf(row, std::strlen(c.m_text) + 1));
        }
    }
}

TEST_F(BulkApproxDateTimeExactTest, TimestampWideTextNeedsItsWholeText)
{
    TDWTimestamp timestamp;
    timestamp.Year = 2024;
    timestamp.Month = 5;
    timestamp.Day = 6;
    timestamp.Hour = 12;
    timestamp.Minute = 34;
    timestamp.Second = 56;
    timestamp.Fraction = 0;
    FerrowTest::ScopedDriverManagerEncoding wide(ENC_UTF_16LE);
    BulkCellSpec spec{SQL_TYPE_TIMESTAMP, SQL_C_WCHAR, 40};
    spec.m_sqlPrecision = 0;
    const BulkRowOutcome whole = One(spec, BulkSourceValue::Of(timestamp));
    // The text has 19 characters, so 38 bytes, and with its terminator it fills the 40 bytes
    // exactly.
    EXPECT_EQ(38, whole.m_length);
    EXPECT_EQ(Utf16("2024-05-06 12:34:56") + std::string(2, '\0'), BufferOf(whole, 40));

    // The text's length, without the terminator, as every wide text gives.
    spec.m_octetLength = 38;
    // The 38 bytes would hold the characters but not the terminator, so the value is refused and
    // not shortened.
    const BulkRowOutcome short1 = One(spec, BulkSourceValue::Of(timestamp));
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, short1.m_state);
    EXPECT_EQ(38, short1.m_length);
    EXPECT_TRUE(Untouched(short1));
}

TEST_F(BulkApproxDateTimeExactTest, SixtyFourBitBoundariesOfADouble)
{
    // Doubles just below 2^63 lie 1024 apart, so this is the largest one that fits a signed 64-bit
    // integer.
    const double below = std::ldexp(1.0, 63) - 1024;
    const BulkRowOutcome exact = One({SQL_DOUBLE, SQL_C_SBIGINT, 8}, BulkSourceValue::Of(below));
    EXPECT_EQ(-1, exact.m_state);
    EXPECT_EQ(8, exact.m_length);
    int64_t stored = 0;
    std::memcpy(&stored, exact.m_slot.data() + GUARD, 8);
    // INT64_MAX is 2^63 - 1, so taking off 1023 gives 2^63 - 1024, the very value put in.
    EXPECT_EQ(INT64_MAX - 1023, stored);

    // 2^63 is one more than INT64_MAX, so it must be refused and not clamped to the largest
    // integer.
    const BulkRowOutcome over = One({SQL_DOUBLE, SQL_C_SBIGINT, 8}, BulkSourceValue::Of(std::ldexp(1.0, 63)));
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, over.m_state);
    EXPECT_TRUE(Untouched(over));
}

TEST_F(BulkApproxDateTimeExactTest, IntervalLeadingPrecisions)
{
    struct Case
    {
        int16_t m_sqlType;
        double m_value;
        int64_t m_leading;
        int32_t m_state;
        uint32_t m_day;
    };
    // A leading precision of 2 allows days up to 99, and 0 refuses even the value 0. A fraction is
    // cut with a warning at 99.75 but overflows at 999999999.5. With precision 12, only the single
    // takes 1e9.
    const Case cases[] = {
        {SQL_DOUBLE, 0.0, 0, CONV_INTERVAL_FIELD_OVERFLOW, 0},
        {SQL_DOUBLE, 99.0, 2, -1, 99},
        {SQL_DOUBLE, 99.75, 2, CONV_FRACTIONAL_TRUNCATION, 99},
        {SQL_DOUBLE, 100.0, 2, CONV_INTERVAL_FIELD_OVERFLOW, 0},
        {SQL_DOUBLE, 999999999.0, 9, -1, 999999999},
        {SQL_DOUBLE, 999999999.5, 9, CONV_INTERVAL_FIELD_OVERFLOW, 0},
        {SQL_DOUBLE, 1e9, 12, CONV_INTERVAL_FIELD_OVERFLOW, 0},
        {SQL_FLOAT, 1e9, 12, CONV_INTERVAL_FIELD_OVERFLOW, 0},
        {SQL_REAL, 1e9, 12, -1, 1000000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " at " << c.m_leading);
        BulkCellSpec spec{c.m_sqlType, SQL_C_INTERVAL_DAY, 28};
        spec.m_cLeadingPrecision = c.m_leading;
        // 1e9 has an exact float value, so narrowing it does not change the expected day count.
        const BulkSourceValue value = SQL_REAL == c.m_sqlType ? BulkSourceValue::Of(static_cast<float>(c.m_value))
                                                              : BulkSourceValue::Of(c.m_value);
        const BulkRowOutcome row = One(spec, value);
        EXPECT_EQ(c.m_state, row.m_state);
        EXPECT_EQ(28, row.m_length);
        SQL_INTERVAL_STRUCT interval;
        // Copied out of the byte slot because the bytes there need not be aligned for the struct.
        std::memcpy(&interval, row.m_slot.data() + GUARD, sizeof(interval));
        // After an overflow the fields are not compared, so the zeros in the table's last column
        // are only fillers.
        if (CONV_INTERVAL_FIELD_OVERFLOW != c.m_state)
        {
            EXPECT_EQ(SQL_IS_DAY, interval.interval_type);
            EXPECT_EQ(c.m_day, interval.intval.day_second.day);
        }
    }
}

TEST_F(BulkApproxDateTimeExactTest, MultiFieldIntervalsRefuseEveryValue)
{
    // The null stands between two values, so the rows show that a refusal before it does not
    // disturb the null and that the row after it is still handled.
    const std::vector<BulkSourceValue> values{BulkSourceValue::Of(1.0), BulkSourceValue::Null(),
                                              BulkSourceValue::Of(0.0)};
    const std::vector<BulkRowOutcome> rows =
        m_check.ConvertInSwitchedOnRows({SQL_DOUBLE, SQL_C_INTERVAL_DAY_TO_SECOND, 28}, values, BulkLayout::ROW_WISE);
    FerrowTest::ExpectRefusedAroundANull(rows);
}

// The text of a number keeps its point whatever the process's locale.
TEST_F(BulkApproxDateTimeExactTest, CommaLocaleKeepsThePoint)
{
    // Copied into a string at once, because a later call of setlocale may overwrite the text that
    // the returned pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    // Names differ between systems, so the first one that can be set is used. A failed attempt
    // returns null and leaves the locale as it was, so skipping the test needs no restoring.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    {
        if (nullptr != std::setlocale(LC_NUMERIC, name))
        {
            comma = name;
            break;
        }
    }
    if (nullptr == comma)
    {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const std::string bulk = Text(SQL_DOUBLE, BulkSourceValue::Of(1e20));
    const std::string half = Text(SQL_DOUBLE, BulkSourceValue::Of(2.5));
    // The locale belongs to the whole process, so it is put back before the texts are compared.
    // The checks inside Text do not end the test, so this line is reached even when they fail.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ("1e+020", bulk);
    EXPECT_EQ("2.5", half);
}

} // namespace
