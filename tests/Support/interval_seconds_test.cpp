// The interval classes with seconds: parsing with both precisions, the
// server's DAY TO SECOND text, fraction formatting, comparison and the
// arithmetic with carries, borrows and overflow.

#include "interval_testing.h"

#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

using namespace Tavro::Support;
using IntervalTesting::ParseOutcome;
using IntervalTesting::Raised;
using IntervalTesting::TextOrRaised;
using IntervalTesting::Val;

namespace {

// Parsed at leading precision in_leading and fractional precision
// in_fraction, written back at the fractional precision.
template <class V>
std::string Parse(const std::string& in_text, uint32_t in_leading, uint32_t in_fraction, bool in_throwOnError)
{
    return ParseOutcome<V>(
        [&](V& value) { value.Set(in_text.data(), in_text.size(), in_leading, in_fraction, in_throwOnError); },
        [&](const V& value) { return value.ToString(static_cast<int16_t>(in_fraction)); });
}

struct ParseRow
{
    const char* text;
    uint32_t leading;
    uint32_t fraction;
    const char* raising;
    const char* quiet;
};

template <class V>
void CheckParseTable(const std::vector<ParseRow>& in_rows)
{
    for (const ParseRow& row : in_rows)
    {
        SCOPED_TRACE(std::string("'") + row.text + "' at (" + std::to_string(row.leading) + ", " +
                     std::to_string(row.fraction) + ")");
        EXPECT_EQ(row.raising, Parse<V>(row.text, row.leading, row.fraction, true));
        EXPECT_EQ(row.quiet, Parse<V>(row.text, row.leading, row.fraction, false));
    }
}

const char* const DS_MARKER = "invalid:4294967295 4294967295:4294967295:4294967295.429";
const char* const S_MARKER = "invalid:4294967295.429";
const char* const ARITH_OVERFLOW = "IntervalArithOverflow(*)";

} // namespace

TEST(IntervalSecondsParse, DaySecondSteps)
{
    CheckParseTable<TDWDaySecondInterval>({
        {"-1 02:03:04.5", 2, 3, "-1 02:03:04.500", "-1 02:03:04.500"},
        {"1 02:03:04", 2, 3, "1 02:03:04", "1 02:03:04"},
        {"1 02:03:04.123", 2, 3, "1 02:03:04.123", "1 02:03:04.123"},
        {"1 02:03:04.1234", 2, 3, "FractionalPrecisionExceeded(3)", DS_MARKER},
        {"100 00:00:00", 2, 3, "LeadingPrecisionExceeded(2)", DS_MARKER},
        {"1 24:00:00", 2, 3, "InvalidDaySecondIntervalValue(1 24:00:00)", "invalid:1 24:00:00"},
        {"1 25:00:00", 2, 3, "InvalidDaySecondIntervalValue(1 25:00:00)", "invalid:1 25:00:00"},
        {"1 02:03:04.", 2, 3, "InvalidDaySecondIntervalValue(1 02:03:04.)", DS_MARKER},
        {"1 02:03", 2, 3, "InvalidDaySecondIntervalValue(1 02:03)", DS_MARKER},
        {"-0 00:00:00.000", 2, 3, "0 00:00:00", "0 00:00:00"},
        {"-0 00:00:00.001", 2, 3, "-0 00:00:00.001", "-0 00:00:00.001"},
        // At precision 0 the marker's fraction is not written.
        {"4.1", 2, 0, "InvalidDaySecondIntervalValue(4.1)", "invalid:4294967295 4294967295:4294967295:4294967295"},
        {"1 02:03:04.1", 2, 0, "FractionalPrecisionExceeded(0)", "invalid:4294967295 4294967295:4294967295:4294967295"},
        {"x", 2, 3, "InvalidDaySecondIntervalValue(x)", DS_MARKER},
    });
}

TEST(IntervalSecondsParse, OtherClasses)
{
    CheckParseTable<TDWHourSecondInterval>({
        {"12:00:07.25", 2, 3, "12:00:07.250", "12:00:07.250"},
        {"100:00:00", 3, 3, "100:00:00", "100:00:00"},
        {"100:00:00", 2, 3, "LeadingPrecisionExceeded(2)", "invalid:4294967295:4294967295:4294967295.429"},
        {"1:60:00", 2, 3, "InvalidHourSecondIntervalValue(1:60:00)", "invalid:1:60:00"},
    });
    CheckParseTable<TDWMinuteSecondInterval>({
        {"0:05.25", 2, 2, "0:05.25", "0:05.25"},
        // The point before the colon is not the fraction point.
        {"5.5", 2, 2, "InvalidMinuteSecondIntervalValue(5.5)", "invalid:4294967295:4294967295.42"},
        {"-7:59.9", 2, 1, "-7:59.9", "-7:59.9"},
    });
    CheckParseTable<TDWSecondInterval>({
        {"75.05", 2, 3, "75.050", "75.050"},
        {"75", 2, 3, "75", "75"},
        {"", 2, 3, "InvalidSecondIntervalValue()", S_MARKER},
        {"-", 2, 3, "InvalidSecondIntervalValue()", "invalid:-4294967295.429"},
        {".5", 2, 3, "InvalidSecondIntervalValue(.5)", S_MARKER},
        {"4.1", 2, 0, "FractionalPrecisionExceeded(0)", "invalid:4294967295"},
        {"100.5", 2, 3, "LeadingPrecisionExceeded(2)", S_MARKER},
    });
    TDWSecondInterval exact;
    exact.Set("04.123", 6, 2, 3, true);
    EXPECT_EQ(4u, exact.Second);
    EXPECT_EQ(123u, exact.Fraction);
    EXPECT_EQ("-1 02:03:04.500", TDWDaySecondInterval(tavro_wstring(L"-1 02:03:04.5"), 2, 3, true).ToString(3));
}

TEST(IntervalSecondsParse, ServerDaySecondTextKeepsTheFractionUnscaled)
{
    TDWDaySecondInterval value;
    value.Set("1 02:03:04.000000500", 20, true);
    EXPECT_EQ(500u, value.Fraction);
    EXPECT_EQ("1 02:03:04.000000500", value.ToString(9));
    value.Set("-999999999 23:59:59.5", 21, true);
    EXPECT_EQ(5u, value.Fraction);
    EXPECT_TRUE(value.IsNegative);
    EXPECT_EQ("InvalidDaySecondIntervalValue(1 02:03:04)", Raised([&] { value.Set("1 02:03:04", 10, true); }));
    EXPECT_EQ("InvalidDaySecondIntervalValue(1 24:03:04.0)", Raised([&] { value.Set("1 24:03:04.0", 12, true); }));
    value.Set("1 24:03:04.0", 12, false);
    EXPECT_EQ(24u, value.Hour);
    EXPECT_FALSE(value.IsValid());
}

TEST(IntervalSecondsText, FractionWidthAndFieldConstructor)
{
    EXPECT_EQ("1 02:03:04.000500", TDWDaySecondInterval(1, 2, 3, 4, 500, false).ToString(6));
    EXPECT_EQ("25:00:07", TDWHourSecondInterval(25, 0, 7, 0, false).ToString(3));
    EXPECT_EQ("1 02:03:04", TDWDaySecondInterval(1, 2, 3, 4, 0, false).ToString(9));
    EXPECT_EQ("0:01.123", TDWMinuteSecondInterval(0, 1, 1234567, false).ToString(3));
    EXPECT_EQ("5.25", TDWSecondInterval(5, 25, false).ToString(2));
    EXPECT_EQ("5.005", TDWSecondInterval(5, 5, false).ToString(3));
    EXPECT_EQ("5", TDWSecondInterval(5, 5, false).ToString(0));
    EXPECT_FALSE(TDWSecondInterval(0, 0, true).IsNegative);
    EXPECT_TRUE(TDWSecondInterval(0, 5, true).IsNegative);

    EXPECT_EQ("InvalidDaySecondIntervalValue(1 02:03:60.5)",
              Raised([] { TDWDaySecondInterval(1, 2, 3, 60, 5, false); }));
    EXPECT_EQ("", Raised([] { TDWSecondInterval(1, 4294967295u, false); }));
    EXPECT_TRUE(TDWDaySecondInterval::Validate(999999999, 23, 59, 59, 999999999));
    EXPECT_FALSE(TDWDaySecondInterval::Validate(1, 0, 0, 0, 1000000000));
    EXPECT_FALSE(TDWMinuteSecondInterval::Validate(0, 60, 0));
}

TEST(IntervalSecondsCompare, FractionIsTheLastField)
{
    const std::vector<TDWSecondInterval> ascending = {
        TDWSecondInterval(1, 0, true),  TDWSecondInterval(0, 5, true),  TDWSecondInterval(),
        TDWSecondInterval(0, 5, false), TDWSecondInterval(1, 0, false), TDWSecondInterval(1, 1, false)};
    for (size_t i = 0; i < ascending.size(); ++i)
    {
        for (size_t j = 0; j < ascending.size(); ++j)
        {
            SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
            EXPECT_EQ(i < j, ascending[i] < ascending[j]);
            EXPECT_EQ(i <= j, ascending[i] <= ascending[j]);
            EXPECT_EQ(i > j, ascending[i] > ascending[j]);
            EXPECT_EQ(i >= j, ascending[i] >= ascending[j]);
            EXPECT_EQ(i == j, ascending[i] == ascending[j]);
            EXPECT_EQ(i != j, ascending[i] != ascending[j]);
        }
    }
    TDWSecondInterval half(0, 5, false);
    EXPECT_TRUE((-half).IsNegative);
    TDWSecondInterval zero;
    EXPECT_FALSE((-zero).IsNegative);
}

namespace {

template <class V>
std::string Sum(const std::string& in_left, const std::string& in_right, int16_t in_precision)
{
    return TextOrRaised([&] {
        return Val<V>(in_left, in_precision).Add(Val<V>(in_right, in_precision), in_precision).ToString(in_precision);
    });
}

template <class V>
std::string Difference(const std::string& in_left, const std::string& in_right, int16_t in_precision)
{
    return TextOrRaised([&] {
        return Val<V>(in_left, in_precision)
            .Subtract(Val<V>(in_right, in_precision), in_precision)
            .ToString(in_precision);
    });
}

template <class V, class Number>
std::string Product(const std::string& in_value, Number in_number, int16_t in_precision)
{
    return TextOrRaised(
        [&] { return Val<V>(in_value, in_precision).Multiply(in_number, in_precision).ToString(in_precision); });
}

template <class V, class Number>
std::string Quotient(const std::string& in_value, Number in_number, int16_t in_precision)
{
    return TextOrRaised(
        [&] { return Val<V>(in_value, in_precision).Divide(in_number, in_precision).ToString(in_precision); });
}

} // namespace

TEST(IntervalSecondsArithmetic, CarriesBorrowsAndSigns)
{
    EXPECT_EQ("2.2", Sum<TDWSecondInterval>("1.5", "0.7", 1));
    EXPECT_EQ("-0.3", Difference<TDWSecondInterval>("1.2", "1.5", 1));
    EXPECT_EQ("0", Sum<TDWSecondInterval>("-1.2", "1.2", 1));
    EXPECT_FALSE(Val<TDWSecondInterval>("-1.2", 1).Add(Val<TDWSecondInterval>("1.2", 1), 1).IsNegative);
    EXPECT_EQ("-0.3", Sum<TDWSecondInterval>("1.2", "-1.5", 1));
    EXPECT_EQ("0.3", Sum<TDWSecondInterval>("-1.2", "1.5", 1));
    EXPECT_EQ("-0.2", Sum<TDWSecondInterval>("-1.5", "1.3", 1));
    EXPECT_EQ("1 00:00:00", Sum<TDWDaySecondInterval>("0 23:59:59.5", "0 00:00:00.5", 1));
    EXPECT_EQ("0 23:59:59.9", Difference<TDWDaySecondInterval>("1 00:00:00", "0 00:00:00.1", 1));
    EXPECT_EQ("100000 00:00:00", Sum<TDWDaySecondInterval>("50000 00:00:00", "50000 00:00:00", 0));
    EXPECT_EQ("InvalidDaySecondIntervalValue(1000000000 00:00:00)",
              Sum<TDWDaySecondInterval>("999999999 00:00:00", "1 00:00:00", 0));
    EXPECT_EQ("999999998 00:00:00", Difference<TDWDaySecondInterval>("999999999 00:00:00", "1 00:00:00", 0));
}

TEST(IntervalSecondsArithmetic, MultiplicationForms)
{
    EXPECT_EQ("3:00:01.5", Product<TDWHourSecondInterval>("1:00:00.5", 3, 1));
    EXPECT_EQ("-2:00:01", Product<TDWHourSecondInterval>("1:00:00.5", -2, 1));
    EXPECT_EQ("0:00:00", Product<TDWHourSecondInterval>("-1:00:00.5", 0, 1));
    EXPECT_EQ("0:00:00", Product<TDWHourSecondInterval>("0:00:00", -2, 1));
    EXPECT_EQ("0.500", Product<TDWSecondInterval>("1", 0.5, 3));
    EXPECT_EQ("0.500", Product<TDWSecondInterval>("1", 0.5f, 3));
    EXPECT_EQ("-3.75", Product<TDWSecondInterval>("1.25", -3.0, 2));
    EXPECT_EQ("2:30.50", Product<TDWMinuteSecondInterval>("1:15.25", static_cast<unsigned short>(2), 2));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWDaySecondInterval>("600000000 00:00:00", 2, 0));
}

TEST(IntervalSecondsArithmetic, ProductsBeyondSixtyFourBitsRaise)
{
    // 2 s times 2^63 is 2^64: in 64 bits it wraps to a zero product.
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWSecondInterval>("2", 1ULL << 63, 0));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWSecondInterval>("0.5", LLONG_MIN, 1));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWDaySecondInterval>("1 00:00:00", ULLONG_MAX, 0));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWSecondInterval>("0.000000001", 1e30, 9));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWSecondInterval>("1", std::nan(""), 3));
    TDWDaySecondInterval marker;
    marker.Set("x", 1, 2, 3, false);
    EXPECT_EQ(ARITH_OVERFLOW, Raised([&] { (void)marker.Multiply(1, 3); }));
}

TEST(IntervalSecondsArithmetic, Division)
{
    EXPECT_EQ("2.50", Quotient<TDWSecondInterval>("10", 4, 2));
    EXPECT_EQ("-2.50", Quotient<TDWSecondInterval>("10", -4, 2));
    EXPECT_EQ("0", Quotient<TDWSecondInterval>("0", -4, 2));
    EXPECT_EQ("1.2666", Quotient<TDWSecondInterval>("1.9", 1.5, 4));
    EXPECT_EQ("0 08:00:00.3", Quotient<TDWDaySecondInterval>("1 00:00:01", 3, 1));
    EXPECT_EQ("0:20.1", Quotient<TDWMinuteSecondInterval>("1:00.3", 3ULL, 1));
    EXPECT_EQ("2.50", Quotient<TDWSecondInterval>("10", 4.0, 2));
}

TEST(IntervalSecondsArithmetic, QuotientsOutOfRangeRaise)
{
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWSecondInterval>("5", 1e-9, 0));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWSecondInterval>("0.5", 1e-12, 1));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWDaySecondInterval>("1 00:00:00", 0.0, 0));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWDaySecondInterval>("1 00:00:00", 0, 0));
    EXPECT_EQ("4", Quotient<TDWSecondInterval>("2", 0.5, 0));
}
