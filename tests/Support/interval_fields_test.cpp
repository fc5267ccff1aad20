// The interval classes without seconds: parse tables, text, comparison and
// arithmetic, with the overflow cases that 64-bit arithmetic would miss.

#include "interval_testing.h"

#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Tavro::Support;
using IntervalTesting::ParseOutcome;
using IntervalTesting::Raised;
using IntervalTesting::TextOrRaised;
using IntervalTesting::Val;

namespace {

// Set runs on an existing object instead of a constructor, so the quiet mode can show which fields
// a failed parse left behind. An object that is not valid is described with the prefix "invalid:"
// before its text.
template <class V>
std::string Parse(const std::string& in_text, uint32_t in_precision, bool in_throwOnError)
{
    return ParseOutcome<V>([&](V& value) { value.Set(in_text.data(), in_text.size(), in_precision, in_throwOnError); },
                           [](const V& value) { return value.ToString(); });
}

// Each text is tried in both error modes. For a valid text the two outcomes are equal; for a bad
// one the first names the error and the second shows the state left in the object.
struct ParseRow
{
    const char* text;
    uint32_t precision;
    const char* raising; // outcome with throwOnError true
    const char* quiet;   // outcome with throwOnError false
};

template <class V>
void CheckParseTable(const std::vector<ParseRow>& in_rows)
{
    for (const ParseRow& row : in_rows)
    {
        // The quotes make leading and trailing blanks visible in a failure message, which matters
        // for rows such as "7 " and " 7".
        SCOPED_TRACE(std::string("'") + row.text + "' at precision " + std::to_string(row.precision));
        EXPECT_EQ(row.raising, Parse<V>(row.text, row.precision, true));
        EXPECT_EQ(row.quiet, Parse<V>(row.text, row.precision, false));
    }
}

// 4294967295 is the largest 32-bit value and lies outside the range of every field. It marks a
// value whose text could not be split or converted, or whose leading field had too many digits.
const char* const DM_MARKER = "invalid:4294967295 4294967295:4294967295";
const char* const DH_MARKER = "invalid:4294967295 4294967295";

} // namespace

TEST(IntervalFieldsParse, DayMinuteSeparatorsInOrderAndErrorKinds)
{
    // The quiet column shows how far parsing got. "3 24:00" converts completely and fails only the
    // range test, so its fields stay as read. "100 00:00" fails on the leading precision and
    // leaves the marker. Later fields accept a plus sign, and a zero value drops its minus.
    CheckParseTable<TDWDayMinuteInterval>({
        {"-3 04:05", 2, "-3 04:05", "-3 04:05"},
        {"3 4:5", 2, "3 04:05", "3 04:05"},
        {"3 +4:+5", 2, "3 04:05", "3 04:05"},
        {"+3 04:05", 2, "3 04:05", "3 04:05"},
        {"3 04", 2, "InvalidDayMinuteIntervalValue(3 04)", DM_MARKER},
        {"3 04:05:06", 2, "InvalidDayMinuteIntervalValue(3 04:05:06)", DM_MARKER},
        // The colon before the blank is data of the day slice.
        {"3:04 05", 2, "InvalidDayMinuteIntervalValue(3:04 05)", DM_MARKER},
        {"100 00:00", 2, "LeadingPrecisionExceeded(2)", DM_MARKER},
        {"3 24:00", 2, "InvalidDayMinuteIntervalValue(3 24:00)", "invalid:3 24:00"},
        {"-0 00:00", 2, "0 00:00", "0 00:00"},
        // The parameter is the text after the sign.
        {"-1 02", 2, "InvalidDayMinuteIntervalValue(1 02)", "invalid:-4294967295 4294967295:4294967295"},
        {"", 2, "InvalidDayMinuteIntervalValue()", DM_MARKER},
        {"-", 2, "InvalidDayMinuteIntervalValue()", "invalid:-4294967295 4294967295:4294967295"},
    });
    // The invalid marker keeps the sign the text gave.
    TDWDayMinuteInterval value;
    // The sign is taken before the digits are looked at, so it survives the failed conversion of
    // "x".
    value.Set("-x", 2, 2, false);
    EXPECT_TRUE(value.IsNegative);
    EXPECT_FALSE(value.IsValid());
}

TEST(IntervalFieldsParse, DayHourPrecisionAgainstValueErrors)
{
    // Three failures are told apart here. At precision 0 a leading 1 is too long, but a leading 0
    // passes because it needs no digits. At precision 12, 1000000000 converts and then fails the
    // range test, so the fields are kept. 4294967296 does not fit 32 bits, so there is no field to
    // keep and the marker appears. A minus sign is refused after the first field, and so is a
    // second blank.
    CheckParseTable<TDWDayHourInterval>({
        {"1 24", 2, "InvalidDayHourIntervalValue(1 24)", "invalid:1 24"},
        {"1 5", 2, "1 05", "1 05"},
        {"1  5", 2, "InvalidDayHourIntervalValue(1  5)", DH_MARKER},
        {"-0 05", 2, "-0 05", "-0 05"},
        {"1 99", 2, "InvalidDayHourIntervalValue(1 99)", "invalid:1 99"},
        {"0 05", 0, "0 05", "0 05"},
        {"1 05", 0, "LeadingPrecisionExceeded(0)", DH_MARKER},
        {"999999999 23", 9, "999999999 23", "999999999 23"},
        {"1000000000 00", 12, "InvalidDayHourIntervalValue(1000000000 00)", "invalid:1000000000 00"},
        {"4294967295 00", 40, "InvalidDayHourIntervalValue(4294967295 00)", "invalid:4294967295 00"},
        // Ten digits beyond 32 bits fail the conversion, not the precision.
        {"4294967296 00", 2, "InvalidDayHourIntervalValue(4294967296 00)", DH_MARKER},
        {"1 -5", 2, "InvalidDayHourIntervalValue(1 -5)", DH_MARKER},
    });
}

TEST(IntervalFieldsParse, HourMinuteAndYearMonth)
{
    // Hours lead in this class and are bounded by the precision, not by 24, so 36:30 and 99:59 are
    // valid. Minutes still have to stay below 60.
    CheckParseTable<TDWHourMinuteInterval>({
        {"99:59", 2, "99:59", "99:59"},
        {"100:00", 2, "LeadingPrecisionExceeded(2)", "invalid:4294967295:4294967295"},
        {"36:30", 2, "36:30", "36:30"},
        {"-5:07", 2, "-5:07", "-5:07"},
        {"1:60", 2, "InvalidHourMinuteIntervalValue(1:60)", "invalid:1:60"},
    });
    // The hyphen is both sign and separator here. In "-1-2" the first is the sign and the second
    // separates. "1--2" leaves "-2" for the months, which is refused, and "-1" has no separator
    // left once its sign is taken.
    CheckParseTable<TDWYearMonthInterval>({
        {"-1-2", 2, "-1-02", "-1-02"},
        {"1--2", 2, "InvalidYearMonthIntervalValue(1--2)", "invalid:4294967295-4294967295"},
        {"1-12", 2, "InvalidYearMonthIntervalValue(1-12)", "invalid:1-12"},
        {"1-", 2, "InvalidYearMonthIntervalValue(1-)", "invalid:4294967295-4294967295"},
        {"-1", 2, "InvalidYearMonthIntervalValue(1)", "invalid:-4294967295-4294967295"},
        {"12-11", 2, "12-11", "12-11"},
    });
    TDWYearMonthInterval server;
    server.Set("999999999-00", 12, true);
    EXPECT_EQ("999999999-00", server.ToString());
    // A requested precision of 13 is reported as 9, so ten digits are a precision error here. The
    // day-hour class answers the same leading number at precision 12 with an invalid value error.
    EXPECT_EQ("LeadingPrecisionExceeded(9)", Raised([&] { server.Set("1000000000-00", 13, true); }));
}

TEST(IntervalFieldsParse, SingleField)
{
    // Blanks are not trimmed on either side, and "-0" comes out as plain zero. An empty text is an
    // error, not a zero.
    CheckParseTable<TDWSingleFieldInterval>({
        {"+7", 2, "7", "7"},
        {"-7", 2, "-7", "-7"},
        {"-0", 2, "0", "0"},
        {"7 ", 2, "InvalidSingleFieldIntervalValue(7 )", "invalid:4294967295"},
        {" 7", 2, "InvalidSingleFieldIntervalValue( 7)", "invalid:4294967295"},
        {"", 2, "InvalidSingleFieldIntervalValue()", "invalid:4294967295"},
        {"99", 2, "99", "99"},
        {"100", 2, "LeadingPrecisionExceeded(2)", "invalid:4294967295"},
        {"999999999", 9, "999999999", "999999999"},
        // A count out of range names the parsed value, sign included.
        {"1000000000", 12, "InvalidSingleFieldIntervalValue(1000000000)", "invalid:1000000000"},
        {"-1000000000", 12, "InvalidSingleFieldIntervalValue(-1000000000)", "invalid:-1000000000"},
    });
}

TEST(IntervalFieldsText, WideTextConstructorAndFieldConstructor)
{
    EXPECT_EQ("-3 04:05", TDWDayMinuteInterval(tavro_wstring(L"-3 04:05"), 2, true).ToString());
    // The last constructor argument is the sign. A zero value ignores it, so there is no negative
    // zero that could compare unequal to zero.
    EXPECT_EQ("0 00", TDWDayHourInterval(0, 0, true).ToString());
    EXPECT_FALSE(TDWDayHourInterval(0, 0, true).IsNegative);
    // The constructor from fields has no quiet mode: fields out of range raise, and the message is
    // built from them with the sign included.
    EXPECT_EQ("InvalidDayHourIntervalValue(-1 24)", Raised([] { TDWDayHourInterval(1, 24, true); }));
    EXPECT_EQ("InvalidYearMonthIntervalValue(1000000000-00)",
              Raised([] { TDWYearMonthInterval(1000000000, 0, false); }));
    EXPECT_EQ("InvalidHourMinuteIntervalValue(36:60)", Raised([] { TDWHourMinuteInterval(36, 60, false); }));
    // The bounds are inclusive: 999999999 for the leading field, 23 for hours and 59 for minutes.
    EXPECT_TRUE(TDWDayMinuteInterval::Validate(999999999, 23, 59));
    EXPECT_FALSE(TDWDayMinuteInterval::Validate(999999999, 23, 60));
    EXPECT_FALSE(TDWSingleFieldInterval::Validate(1000000000));
    EXPECT_EQ("12 05", TDWDayHourInterval(12, 5, false).ToString());
    EXPECT_EQ("-1 00:59", TDWDayMinuteInterval(1, 0, 59, true).ToString());
    EXPECT_EQ("0:00", TDWHourMinuteInterval().ToString());
}

namespace {

// Every pair of an ascending list compares by its positions.
template <class V>
void CheckOrder(const std::vector<std::string>& in_ascending)
{
    // The full square of pairs is walked, including each value against itself, so eight texts give
    // 64 pairs and every operator is tried in both directions.
    for (size_t i = 0; i < in_ascending.size(); ++i)
    {
        for (size_t j = 0; j < in_ascending.size(); ++j)
        {
            SCOPED_TRACE(in_ascending[i] + " against " + in_ascending[j]);
            const V left = Val<V>(in_ascending[i]);
            const V right = Val<V>(in_ascending[j]);
            // List positions stand in for the values. The list therefore has to be strictly
            // ascending: two equal values at different positions would fail these checks.
            EXPECT_EQ(i < j, left < right);
            EXPECT_EQ(i <= j, left <= right);
            EXPECT_EQ(i > j, left > right);
            EXPECT_EQ(i >= j, left >= right);
            EXPECT_EQ(i == j, left == right);
            EXPECT_EQ(i != j, left != right);
        }
    }
}

} // namespace

TEST(IntervalFieldsCompare, NegativesReverseAndSortBelowPositives)
{
    // -2 00 is 48 hours below zero and -1 23 is 47, so the larger magnitude sorts first. -0 23 and
    // 0 00 share a leading field of 0, so the sign has to count even when that field is zero.
    CheckOrder<TDWDayHourInterval>({"-2 00", "-1 23", "-1 00", "-0 23", "0 00", "0 01", "0 23", "1 00"});
    CheckOrder<TDWYearMonthInterval>({"-1-00", "-0-11", "0-00", "0-01"});
    CheckOrder<TDWDayMinuteInterval>({"-1 00:00", "-0 23:59", "0 00:00", "0 00:01", "1 00:00"});
    CheckOrder<TDWSingleFieldInterval>({"-999999999", "-2", "0", "2", "999999999"});
}

TEST(IntervalFieldsCompare, NegationInPlace)
{
    // Zero must stay positive under negation, as it does after parsing.
    TDWDayHourInterval zero;
    -zero;
    EXPECT_FALSE(zero.IsNegative);
    TDWDayHourInterval value = Val<TDWDayHourInterval>("3 04");
    // Unary minus changes its operand as well as returning the result. The next check reads the
    // variable itself, and a second negation brings the first value back.
    EXPECT_EQ("-3 04", (-value).ToString());
    EXPECT_EQ("-3 04", value.ToString());
    -value;
    EXPECT_EQ("3 04", value.ToString());
}

namespace {

template <class V>
std::string Sum(const std::string& in_left, const std::string& in_right)
{
    return TextOrRaised([&] { return (Val<V>(in_left) + Val<V>(in_right)).ToString(); });
}

template <class V>
std::string Difference(const std::string& in_left, const std::string& in_right)
{
    return TextOrRaised([&] { return (Val<V>(in_left) - Val<V>(in_right)).ToString(); });
}

// Number is deduced from the argument, so a short, a float or an unsigned long long reaches the
// operator with its own type and picks the overload for it.
template <class V, class Number>
std::string Product(const std::string& in_value, Number in_number)
{
    return TextOrRaised([&] { return (Val<V>(in_value) * in_number).ToString(); });
}

template <class V, class Number>
std::string Quotient(const std::string& in_value, Number in_number)
{
    return TextOrRaised([&] { return (Val<V>(in_value) / in_number).ToString(); });
}

const char* const ARITH_OVERFLOW = "IntervalArithOverflow(*)";

} // namespace

TEST(IntervalFieldsArithmetic, AdditionAndSubtraction)
{
    // 47 hours plus 1 hour is 48 hours, so the carry reaches the days. Mixed signs work on the
    // same totals: -24 plus 23 is -1 hour.
    EXPECT_EQ("2 00", Sum<TDWDayHourInterval>("1 23", "0 01"));
    EXPECT_EQ("0 00", Sum<TDWDayHourInterval>("1 00", "-1 00"));
    EXPECT_FALSE((Val<TDWDayHourInterval>("1 00") + Val<TDWDayHourInterval>("-1 00")).IsNegative);
    EXPECT_EQ("-0 01", Sum<TDWDayHourInterval>("-1 00", "0 23"));
    EXPECT_EQ("0 00", Difference<TDWDayHourInterval>("0 00", "0 00"));
    // Sums out of range raise the invalid value error of the class and name the result, here
    // 999999999 23 plus one hour. Products and quotients raise the arithmetic overflow error
    // instead.
    EXPECT_EQ("InvalidDayHourIntervalValue(1000000000 00)", Sum<TDWDayHourInterval>("999999999 23", "0 01"));
    EXPECT_EQ("InvalidDayHourIntervalValue(-1000000000 00)", Difference<TDWDayHourInterval>("-999999999 23", "0 01"));
    EXPECT_EQ("999999999 23", Sum<TDWDayHourInterval>("999999999 23", "0 00"));
    EXPECT_EQ("1 00:00", Sum<TDWDayMinuteInterval>("0 23:59", "0 00:01"));
    EXPECT_EQ("0 23:59", Difference<TDWDayMinuteInterval>("1 00:00", "0 00:01"));
    EXPECT_EQ("0:30", Sum<TDWHourMinuteInterval>("-0:30", "1:00"));
    EXPECT_EQ("1-00", Sum<TDWYearMonthInterval>("0-11", "0-01"));
    // 12 months less 1 is 11 months, so the subtraction borrows from the year.
    EXPECT_EQ("0-11", Difference<TDWYearMonthInterval>("1-00", "0-01"));
    EXPECT_EQ("-2", Sum<TDWSingleFieldInterval>("5", "-7"));
    EXPECT_EQ("0", Sum<TDWSingleFieldInterval>("-5", "5"));
    EXPECT_EQ("InvalidSingleFieldIntervalValue(1000000000)", Sum<TDWSingleFieldInterval>("999999999", "1"));
}

TEST(IntervalFieldsArithmetic, AddInPlaceSkipsTheRangeTest)
{
    TDWDayHourInterval value = Val<TDWDayHourInterval>("999999999 23");
    // Unlike the binary plus, += stores a result out of range without raising. Callers have to ask
    // IsValid themselves, since 1000000000 days still fits the 32-bit field.
    value += Val<TDWDayHourInterval>("0 01");
    EXPECT_EQ(1000000000u, value.Day);
    EXPECT_EQ(0u, value.Hour);
    EXPECT_FALSE(value.IsValid());

    TDWSingleFieldInterval count = Val<TDWSingleFieldInterval>("-5");
    count += Val<TDWSingleFieldInterval>("5");
    EXPECT_EQ(0u, count.Value);
    // Reaching zero in place clears the sign as well.
    EXPECT_FALSE(count.IsNegative);

    // Two invalid markers: the leading field stays out of range instead of
    // wrapping into a valid-looking value.
    TDWDayMinuteInterval marker;
    // All three fields hold 4294967295. Doubled and carried into days they make about 8.95
    // billion, whose low 32 bits would read as about 364 million days, inside the valid range.
    marker.Set("x", 1, 2, false);
    TDWDayMinuteInterval sum = marker;
    sum += marker;
    EXPECT_FALSE(sum.IsValid());
}

TEST(IntervalFieldsArithmetic, MultiplicationByEveryNumberForm)
{
    EXPECT_EQ("0 12", Product<TDWDayHourInterval>("1 00", 0.5));
    EXPECT_EQ("0 12", Product<TDWDayHourInterval>("1 00", 0.5f));
    EXPECT_EQ("0 01:30", Product<TDWDayMinuteInterval>("0 01:00", 1.5));
    EXPECT_EQ("4:30", Product<TDWHourMinuteInterval>("1:30", 3));
    // -1-06 is -18 months; doubled, that is -36 months or -3-00.
    EXPECT_EQ("-3-00", Product<TDWYearMonthInterval>("-1-06", 2));
    EXPECT_EQ("0-03", Product<TDWYearMonthInterval>("1-00", 0.25));
    EXPECT_EQ("-3 04", Product<TDWDayHourInterval>("3 04", -1));
    EXPECT_EQ("-3 04", Product<TDWDayHourInterval>("3 04", static_cast<short>(-1)));
    // 3 04 is 76 hours; doubled, 152 hours are 6 days and 8 hours.
    EXPECT_EQ("6 08", Product<TDWDayHourInterval>("3 04", static_cast<unsigned char>(2)));
    // The largest valid value times 1 has to come back unchanged, so the upper bound itself is not
    // an overflow.
    EXPECT_EQ("999999999 23", Product<TDWDayHourInterval>("999999999 23", 1ULL));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWDayHourInterval>("999999999 00", 2));
    EXPECT_EQ("750000000", Product<TDWSingleFieldInterval>("500000000", 1.5));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWSingleFieldInterval>("500000000", 2));
    EXPECT_EQ("6", Product<TDWSingleFieldInterval>("-3", -2LL));
    EXPECT_EQ("-1", Product<TDWSingleFieldInterval>("3", -0.5));
    // A product just above the largest count raises before truncation.
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWSingleFieldInterval>("999999999", 1.0000000001));
}

TEST(IntervalFieldsArithmetic, ZeroProductsArePositive)
{
    EXPECT_EQ("0 00", Product<TDWDayHourInterval>("-3 04", 0));
    EXPECT_EQ("0 00", Product<TDWDayHourInterval>("-3 04", 0ULL));
    EXPECT_EQ("0 00", Product<TDWDayHourInterval>("-3 04", 0.0));
    // -0.0 carries a sign of its own in floating point, so the sign of the product cannot be taken
    // from the factors alone.
    EXPECT_EQ("0 00", Product<TDWDayHourInterval>("-3 04", -0.0));
    EXPECT_EQ("0 00", Product<TDWDayHourInterval>("0 00", -2));
    // The exact product is -0.3. Zero is decided after the cut, so the sign goes with the
    // fraction.
    EXPECT_EQ("0", Product<TDWSingleFieldInterval>("-3", 0.1));
    EXPECT_EQ("0-00", Product<TDWYearMonthInterval>("-1-00", 0LL));
}

TEST(IntervalFieldsArithmetic, ProductsBeyondSixtyFourBitsRaise)
{
    // 24 hours times 2^61 + 1 is 3 * 2^64 + 24: in 64 bits it wraps to 24
    // hours and would pass the range test.
    const unsigned long long wrapping = (1ULL << 61) + 1;
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWDayHourInterval>("1 00", wrapping));
    // 2 times 2^63 is 2^64, which would wrap to 0 in 64 bits and pass for a valid count.
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWSingleFieldInterval>("2", 1ULL << 63));
    // The magnitude of LLONG_MIN is 2^63, which a signed 64-bit integer cannot hold, so negating
    // it in that type would overflow.
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWYearMonthInterval>("0-01", LLONG_MIN));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWHourMinuteInterval>("0:01", ULLONG_MAX));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWDayMinuteInterval>("0 00:01", 1e300));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWDayMinuteInterval>("0 00:01", std::numeric_limits<double>::infinity()));
    // NaN compares false with every bound, so a plain "greater than the largest" test would let it
    // through.
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWDayMinuteInterval>("0 00:01", std::nan("")));
}

TEST(IntervalFieldsArithmetic, InvalidOperandsRaiseInMultiplication)
{
    TDWDayHourInterval marker;
    marker.Set("x", 1, 2, false);
    EXPECT_EQ(ARITH_OVERFLOW, Raised([&] { (void)(marker * 1); }));
    // A zero factor must not hide an invalid operand: the product would be a valid zero, so the
    // operand's own range has to count too.
    EXPECT_EQ(ARITH_OVERFLOW, Raised([&] { (void)(marker * 0.0); }));
}

TEST(IntervalFieldsArithmetic, Division)
{
    // 24 hours / 7 is 3.43 hours, cut to 3. Negative quotients are cut toward zero as well: -7 / 2
    // gives -3, not -4.
    EXPECT_EQ("0 03", Quotient<TDWDayHourInterval>("1 00", 7));
    EXPECT_EQ("-0 12", Quotient<TDWDayHourInterval>("1 00", -2));
    EXPECT_EQ("-0 12", Quotient<TDWDayHourInterval>("1 00", -2.0));
    EXPECT_EQ("0 16:00", Quotient<TDWDayMinuteInterval>("2 00:00", 3));
    EXPECT_EQ("0:22", Quotient<TDWHourMinuteInterval>("1:30", 4));
    EXPECT_EQ("0-02", Quotient<TDWYearMonthInterval>("1-00", 5));
    EXPECT_EQ("999999999 23", Quotient<TDWDayHourInterval>("999999999 23", 1));
    EXPECT_EQ("3", Quotient<TDWSingleFieldInterval>("7", 2));
    EXPECT_EQ("-3", Quotient<TDWSingleFieldInterval>("-7", 2));
    EXPECT_EQ("-3", Quotient<TDWSingleFieldInterval>("7", -2.0));
    EXPECT_EQ("0", Quotient<TDWSingleFieldInterval>("0", -5));
    // -5 hours / 7 is less than one hour in magnitude, so the result is zero and the minus is
    // dropped.
    EXPECT_EQ("0 00", Quotient<TDWDayHourInterval>("-0 05", 7ULL));
}

TEST(IntervalFieldsArithmetic, QuotientsOutOfRangeRaise)
{
    // A divisor below 1 in magnitude can carry the leading field past its
    // bound; so can a zero divisor, which the engine normally rejects first.
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWSingleFieldInterval>("5", 1e-9));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWDayHourInterval>("999999999 00", 0.5));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWDayHourInterval>("1 00", 0.0));
    // Dividing an integer by zero is undefined in C++, whereas the 0.0 above yields infinity in
    // floating point. Both have to end in the same error.
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWDayHourInterval>("1 00", 0));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWYearMonthInterval>("1-00", std::nan("")));
    // A divisor below 1 is no error in itself: 24 hours / 0.5 is 48 hours, well in range.
    EXPECT_EQ("2 00", Quotient<TDWDayHourInterval>("1 00", 0.5));
}
