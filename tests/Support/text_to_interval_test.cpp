// Text parsed into intervals: literals against plain field text, carries
// into the first field, leading and fractional precisions, the sign of a
// literal, and the outcome of each status by direction.

#include "text_conversion_testing.h"

#include "Support/IntervalParser/IntervalParserFacade.h"
#include "Support/TypedDataWrapper/Conversions/CharToIntervalTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tavro::Support;
using FerrowTest::OutcomeListener;
using FerrowTest::WideEncodings;
using FerrowTest::Widen;

namespace {

// "-" for a negative value, then "y-m" or "d h:m:s.f"; "cleared" for an
// all-zero structure.
std::string Render(const SQL_INTERVAL_STRUCT& in_value)
{
    // The comparison covers the type, the sign and the whole union. It has to come first: a zeroed
    // structure has type 0, which would otherwise fall through to the day and second form and
    // print as 0 0:0:0.0, the text of a typed interval whose fields are zero.
    SQL_INTERVAL_STRUCT zero;
    std::memset(&zero, 0, sizeof(zero));
    if (0 == std::memcmp(&zero, &in_value, sizeof(zero)))
    {
        return "cleared";
    }
    std::string text = in_value.interval_sign ? "-" : "";
    // The type tells which member of the union is in use, so it must be tested before a field is
    // read.
    if (SQL_IS_YEAR == in_value.interval_type || SQL_IS_MONTH == in_value.interval_type ||
        SQL_IS_YEAR_TO_MONTH == in_value.interval_type)
    {
        return text + std::to_string(in_value.intval.year_month.year) + "-" +
               std::to_string(in_value.intval.year_month.month);
    }
    const SQL_DAY_SECOND_STRUCT& f = in_value.intval.day_second;
    // The fraction is printed as a plain count in units of the fractional precision, without
    // leading zeros. At precision 6, .5 prints as 500000, .05 as 50000 and .000001 as 1.
    return text + std::to_string(f.day) + " " + std::to_string(f.hour) + ":" + std::to_string(f.minute) + ":" +
           std::to_string(f.second) + "." + std::to_string(f.fraction);
}

// Converts into the C structure of T (a result) or, with in_parameter, into
// the SQL type of the same kind; returns the outcome codes and renders the
// C structure.
template <TDWType C>
std::string Fetch(const std::string& in_text, std::string& out_value, uint64_t in_leading = 2, int16_t in_fraction = 6)
{
    IntervalParserFacade parser;
    OutcomeListener listener;
    SQL_INTERVAL_STRUCT value;
    // The nonzero fill keeps stale zeros from passing for a result: a value renders as cleared
    // only if the conversion itself zeroed the structure.
    std::memset(&value, 0xA5, sizeof(value));
    int64_t length = 0;
    // Convert takes the fractional precision before the leading one, the reverse of this helper's
    // own parameters. Both are integers, so swapped arguments would still compile.
    CharToIntervalTypesConversion::Convert<C>(in_text.data(), in_text.size(), &value, length, in_fraction, in_leading,
                                              listener, parser);
    // The size of the C structure: 4 bytes of type, 2 of sign, 2 of padding and five 4-byte
    // fields. It is expected for refused text as well, since every call passes through this check.
    EXPECT_EQ(28, length);
    out_value = Render(value);
    return listener.Outcomes();
}

template <TDWType S>
std::string Bind(const std::string& in_text, uint64_t in_leading = 2, int16_t in_fraction = 6)
{
    IntervalParserFacade parser;
    OutcomeListener listener;
    // Raw room for whichever interval class S selects; it must be no smaller than the largest of
    // them. The stored value is not looked at, only the outcome.
    unsigned char value[32] = {};
    int64_t length = 0;
    CharToIntervalTypesConversion::Convert<S>(in_text.data(), in_text.size(), value, length, in_fraction, in_leading,
                                              listener, parser);
    return listener.Outcomes();
}

struct Case
{
    const char* text;
    // Compared for the result direction, narrow and wide. Parameters are compared by outcome
    // alone.
    const char* value;
    const char* fetched;   // outcome as a result
    const char* parameter; // outcome as a parameter
};

// Runs each case as a result of C type C, and as a parameter of the SQL type
// of the same kind, narrow and wide.
template <TDWType C, TDWType S>
void RunCases(std::initializer_list<Case> in_cases, uint64_t in_leading = 2, int16_t in_fraction = 6)
{
    for (const Case& c : in_cases)
    {
        std::string value;
        EXPECT_EQ(c.fetched, Fetch<C>(c.text, value, in_leading, in_fraction)) << "'" << c.text << "'";
        EXPECT_EQ(c.value, value) << "'" << c.text << "'";
        EXPECT_EQ(c.parameter, Bind<S>(c.text, in_leading, in_fraction)) << "'" << c.text << "'";
        // The wide runs cover the result direction. They pass no parser, where the narrow calls
        // pass one, and must still give the same outcome and value.
        for (EncodingType encoding : WideEncodings())
        {
            const std::string wide = Widen(c.text, encoding);
            SQL_INTERVAL_STRUCT structure;
            int64_t length = 0;
            OutcomeListener listener;
            CharToIntervalTypesConversion::ConvertWCharToCInterval<C>(wide.data(), static_cast<int64_t>(wide.size()),
                                                                      encoding, &structure, length, in_fraction,
                                                                      in_leading, listener, nullptr);
            EXPECT_EQ(c.fetched, listener.Outcomes()) << "'" << c.text << "' in " << encoding;
            EXPECT_EQ(c.value, Render(structure)) << "'" << c.text << "' in " << encoding;
        }
    }
}

TEST(TextToIntervalTest, DayLiteralAgainstPlainTextAndItsSign)
{
    // Signs before and inside the quotes multiply, so two of them give a positive day, and -0
    // loses its sign. A field too long for the precision is 22015: 12345 clears the structure,
    // while the ten digits of 1234567890 leave a typed zero that keeps its sign. In "1 12" the 12
    // hours are lost, which is 01S07 for a result and 22015 for a parameter. A number with a
    // fraction, such as 1.5, counts as seconds, so no day is left of it.
    RunCases<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>({
        {"INTERVAL '3' DAY", "3 0:0:0.0", "", ""},
        {"  interval '3' day  ", "3 0:0:0.0", "", ""},
        {"{INTERVAL '3' DAY}", "3 0:0:0.0", "", ""},
        {"3", "3 0:0:0.0", "", ""},
        {" +3 ", "3 0:0:0.0", "", ""},
        {"-0", "0 0:0:0.0", "", ""},
        {"INTERVAL '3' HOUR", "0 0:0:0.0", "22018", "22018"},
        {"INTERVAL -'1' DAY", "-1 0:0:0.0", "", ""},
        {"INTERVAL '-1' DAY", "-1 0:0:0.0", "", ""},
        {"INTERVAL -'-1' DAY", "1 0:0:0.0", "", ""},
        {"INTERVAL '5' DAY(1)", "5 0:0:0.0", "", ""},
        {"INTERVAL '15' DAY(1)", "0 0:0:0.0", "22015>", "22015>"},
        {"12345", "cleared", "22015>", "22015>"},
        {"-12345", "cleared", "22015<", "22015<"},
        {"1234567890", "0 0:0:0.0", "22015>", "22015>"},
        {"-1234567890", "-0 0:0:0.0", "22015<", "22015<"},
        {"1 12", "1 0:0:0.0", "01S07v", "22015>"},
        {"-1 12", "-1 0:0:0.0", "01S07^", "22015<"},
        {"1.5", "0 0:0:0.0", "01S07v", "22015>"},
        {"", "0 0:0:0.0", "22018", "22018"},
        {"   ", "0 0:0:0.0", "22018", "22018"},
        {"abc", "0 0:0:0.0", "22018", "22018"},
        {"1 2 3", "0 0:0:0.0", "22018", "22018"},
        {"INTERVAL", "0 0:0:0.0", "22018", "22018"},
    });
}

TEST(TextToIntervalTest, PlainFieldsCarryIntoTheTargetsFields)
{
    // Plain text may overflow a lower field and carries: 30 hours after 1 day become 2 days and 6
    // hours. The same numbers in a literal are refused, because there an hour after a day must
    // stay below 24.
    RunCases<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>({
        {"1 30", "2 6:0:0.0", "", ""},
        {"INTERVAL '1 30' DAY TO HOUR", "0 0:0:0.0", "22018", "22018"},
        {"INTERVAL '1 23' DAY TO HOUR", "1 23:0:0.0", "", ""},
        {"1 2:30", "1 2:0:0.0", "01S07v", "22015>"},
        {"5", "5 0:0:0.0", "", ""},
    });
    // Hours in plain text fold into the first field of the target: 1:2:3 is 60 + 2 = 62 minutes
    // and 3 seconds. The first field itself may exceed 59, so 90 minutes stay 90.
    RunCases<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>({
        {"1:30", "0 0:1:30.0", "", ""},
        {"12:30.5", "0 0:12:30.500000", "", ""},
        {"90", "0 0:90:0.0", "", ""},
        {"1:2:3", "0 0:62:3.0", "", ""},
        {"INTERVAL '1:30' MINUTE TO SECOND", "0 0:1:30.0", "", ""},
        {"INTERVAL '1:60' MINUTE TO SECOND", "cleared", "22018", "22018"},
    });
    // Seven fractional digits are cut to the precision of 6, but ten are refused with 22015.
    // SECOND(2,1) cuts 1.25 to 1.2, and the fraction still prints in millionths, as 200000. As the
    // first field, 61 seconds are valid in a literal.
    RunCases<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND>({
        {"1:30", "0 0:0:90.0", "", ""},
        {"0.5", "0 0:0:0.500000", "", ""},
        {"5.", "0 0:0:5.0", "", ""},
        {"0.1234567", "0 0:0:0.123456", "01S07v", "22015>"},
        {"-0.1234567", "-0 0:0:0.123456", "01S07^", "22015<"},
        {"0.05", "0 0:0:0.50000", "", ""},
        {"1.1234567891", "cleared", "22015?", "22015?"},
        {"INTERVAL '1.25' SECOND(2,1)", "0 0:0:1.200000", "01S07v", "22015>"},
        {"INTERVAL '61' SECOND", "0 0:0:61.0", "", ""},
        {"1.x", "cleared", "22018", "22018"},
    });
    // A day folds into the hours, so 1 1:30 gives 24 + 1 = 25 hours. A single number is taken as
    // the first field of the target.
    RunCases<TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>({
        {"1:30", "0 1:30:0.0", "", ""},
        {"1 1:30", "0 25:30:0.0", "", ""},
        {"7", "0 7:0:0.0", "", ""},
    });
    // The day takes the carry of 24:00:00 in plain text, and the literal with the same fields is
    // refused. Days followed by only two time fields and a fraction are refused even as plain
    // text.
    RunCases<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>({
        {"  -1 02:03:04.000001  ", "-1 2:3:4.1", "", ""},
        {"INTERVAL '1 2:30:00.5' DAY TO SECOND", "1 2:30:0.500000", "", ""},
        {"INTERVAL -'1 2:30:00.5' DAY(3) TO SECOND(2)", "-1 2:30:0.500000", "", ""},
        {"INTERVAL '1 24:00:00' DAY TO SECOND", "cleared", "22018", "22018"},
        {"1 24:00:00", "2 0:0:0.0", "", ""},
        {"1 2:30.5", "cleared", "22018", "22018"},
    });
    // The text folds to 1440 + 120 + 3 = 1563 minutes. That has four digits, so the default
    // leading precision of 2 would not do.
    RunCases<TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE>(
        {
            {"1 2:3", "0 0:1563:0.0", "", ""},
            {"1.5", "0 0:0:0.0", "01S07v", "22015>"},
        },
        5);
}

TEST(TextToIntervalTest, YearMonthFields)
{
    // Dropping the month field counts as truncation even when it is zero, as 1-0 shows. Months
    // must lie between 0 and 11 and have one or two digits, so 1-12, 1-123 and an empty month are
    // refused.
    RunCases<TDW_C_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR>({
        {"1-6", "1-0", "01S07v", "22015>"},
        {"1-0", "1-0", "01S07v", "22015>"},
        {"-7", "-7-0", "", ""},
        {"1-12", "0-0", "22018", "22018"},
        {"1-", "0-0", "22018", "22018"},
        {"1-123", "0-0", "22018", "22018"},
        {"INTERVAL '1-6' YEAR", "0-0", "22018", "22018"},
        {"INTERVAL '-12' YEAR(2)", "-12-0", "", ""},
        {"INTERVAL '123' YEAR(2)", "0-0", "22015>", "22015>"},
    });
    // Years fold into months in plain text, 1-6 being 12 + 6 = 18, but a literal must name the
    // field of the target.
    RunCases<TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH>(
        {
            {"1-6", "0-18", "", ""},
            {"18", "0-18", "", ""},
            {"INTERVAL '18' MONTH", "0-18", "", ""},
            {"INTERVAL '1-6' YEAR TO MONTH", "0-0", "22018", "22018"},
        },
        3);
    RunCases<TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH>({
        {"1-6", "1-6", "", ""},
        {"INTERVAL '1-6' YEAR TO MONTH", "1-6", "", ""},
        {"INTERVAL -'1-6' YEAR TO MONTH", "-1-6", "", ""},
        {"5", "5-0", "", ""},
    });
}

TEST(TextToIntervalTest, ParameterValuesAndPrecisionsBeyondTheValueClasses)
{
    IntervalParserFacade parser;
    OutcomeListener listener;
    TDWDaySecondInterval daySecond;
    int64_t length = 0;
    const std::string text = "INTERVAL '-1 2:03:04.5' DAY TO SECOND";
    // The arguments after the length are the fractional precision 3 and the leading precision 2.
    // At precision 3 the fraction .5 is stored as 500 thousandths, and the length is the size of
    // the value class, not that of the C structure.
    CharToIntervalTypesConversion::ConvertToSqlIntervalSeconds<TDW_SQL_INTERVAL_DAY_TO_SECOND>(
        text.data(), text.size(), &daySecond, length, 3, 2, listener, parser);
    EXPECT_EQ("", listener.Outcomes());
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWDaySecondInterval)), length);
    EXPECT_EQ(1u, daySecond.Day);
    EXPECT_EQ(4u, daySecond.Second);
    EXPECT_EQ(500u, daySecond.Fraction);
    EXPECT_TRUE(daySecond.IsNegative);

    TDWYearMonthInterval yearMonth;
    CharToIntervalTypesConversion::ConvertToSqlInterval<TDW_SQL_INTERVAL_YEAR_TO_MONTH>("2-11", 4, &yearMonth, length,
                                                                                        2, listener, parser);
    EXPECT_EQ(2u, yearMonth.Year);
    EXPECT_EQ(11u, yearMonth.Month);
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWYearMonthInterval)), length);

    TDWSingleFieldInterval zero;
    // Set beforehand so that the check below passes only if the conversion itself resets the sign.
    zero.IsNegative = true;
    CharToIntervalTypesConversion::ConvertToSqlInterval<TDW_SQL_INTERVAL_HOUR>("-0", 2, &zero, length, 2, listener,
                                                                               parser);
    EXPECT_FALSE(zero.IsNegative) << "a zero interval is positive";

    // A leading precision beyond nine digits lets a field through the
    // precision test that no interval value holds.
    std::string value;
    // 999999999 days and 23 hours make 23999999999 hours. Each field passes the precision of 12,
    // but the sum has eleven digits and is refused.
    EXPECT_EQ("22018", Fetch<TDW_C_INTERVAL_HOUR>("999999999 23", value, 12));
    EXPECT_EQ("cleared", value);
    // 41666666 * 24 + 15 is 999999999, the largest count of nine digits, so this one is still
    // accepted.
    EXPECT_EQ("", Fetch<TDW_C_INTERVAL_HOUR>("41666666 15", value, 12));
    EXPECT_EQ("0 999999999:0:0.0", value);
    // A fractional precision out of 0 to 9 counts as the nearest bound.
    EXPECT_EQ("", Fetch<TDW_C_INTERVAL_SECOND>("1.123456789", value, 2, 12));
    EXPECT_EQ("0 0:0:1.123456789", value);
    // The bound here is 0, so the whole fraction is cut and reported as truncated.
    EXPECT_EQ("01S07v", Fetch<TDW_C_INTERVAL_SECOND>("1.5", value, 2, -1));
    EXPECT_EQ("0 0:0:1.0", value);

    // Two UTF-16LE units, the digit 3 and U+3020. The low byte of the second is 0x20, a blank, so
    // a conversion that dropped the high byte would read a valid 3.
    const std::string beyondOneByte("3\0\x20\x30", 4);
    SQL_INTERVAL_STRUCT structure;
    // The listener has served several calls by now; without clearing it, earlier outcomes could
    // mix into the last check.
    listener.Clear();
    CharToIntervalTypesConversion::ConvertWCharToCInterval<TDW_C_INTERVAL_DAY>(
        beyondOneByte.data(), 4, ENC_UTF_16LE, &structure, length, 0, 2, listener, &parser);
    EXPECT_EQ("22018", listener.Outcomes());
}

} // namespace
