// Random values of every interval class: text round trips, and addition and
// integer multiplication checked against signed 128-bit arithmetic on the
// values' totals.

#include "interval_testing.h"

#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Tavro::Support;
using IntervalTesting::Raised;

namespace {

// GCC and Clang extensions; __extension__ keeps pedantic builds from warning about them.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// Each test gets a fresh fixture and so starts from the same seed. An extra draw anywhere shifts
// every value drawn after it in that test.
class IntervalRandom : public ::testing::Test
{
protected:
    std::mt19937_64 m_random{20261217};

    // Gives 0 to in_limit - 1, so the limit must not be 0.
    uint32_t Below(uint32_t in_limit) { return static_cast<uint32_t>(m_random() % in_limit); }

    // Leading fields spread over every digit count.
    uint32_t Leading()
    {
        // The limits are exclusive, so the largest leading field is 999,999,999: nine digits, the
        // leading precision ExpectRoundTrip passes when it parses.
        static const uint32_t limits[] = {10, 1000, 100000, 1000000000};
        return Below(limits[Below(4)]);
    }

    // Drawn apart from the fields, so a value of zero can carry the negative sign too.
    bool Sign() { return (m_random() & 1) != 0; }

    static constexpr int ROUNDS = 2000;
};

template <class V>
void ExpectRoundTrip(const V& in_value)
{
    const std::string text = in_value.ToString();
    V parsed;
    parsed.Set(text.data(), text.size(), 9, true);
    EXPECT_TRUE(parsed == in_value) << text;
}

// The fraction is a count of units that depend on the precision, so writing and reading must use
// the same one: a fraction of 5 is .005 at three digits and .05 at two.
template <class V>
void ExpectRoundTrip(const V& in_value, int16_t in_precision)
{
    const std::string text = in_value.ToString(in_precision);
    V parsed;
    parsed.Set(text.data(), text.size(), 9, static_cast<uint32_t>(in_precision), true);
    EXPECT_TRUE(parsed == in_value) << text;
}

// The signed total in units of the last field (fraction units for the
// classes with seconds).
Int128 Signed(const TDWDayMinuteInterval& in_value)
{
    // The cast comes first so that the whole chain runs in 128 bits; 999,999,999 days are already
    // 23,999,999,976 hours, past 32 bits. 1 day 02:03 gives (1 * 24 + 2) * 60 + 3 = 1563.
    const Int128 total = (static_cast<Int128>(in_value.Day) * 24 + in_value.Hour) * 60 + in_value.Minute;
    return in_value.IsNegative ? -total : total;
}

Int128 Signed(const TDWDaySecondInterval& in_value, int16_t in_precision)
{
    // Indexed by the precision, which must be 0 to 9. 1 minute 2.05 seconds at precision 2 gives
    // 62 * 100 + 5 = 6205.
    static const Int128 scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    const Int128 seconds =
        ((static_cast<Int128>(in_value.Day) * 24 + in_value.Hour) * 60 + in_value.Minute) * 60 + in_value.Second;
    const Int128 total = seconds * scale[in_precision] + in_value.Fraction;
    return in_value.IsNegative ? -total : total;
}

} // namespace

TEST_F(IntervalRandom, TextRoundTripsForEveryClass)
{
    for (int i = 0; i < ROUNDS; ++i)
    {
        // C++ leaves the evaluation order of constructor arguments in parentheses open, so the
        // seed repeats the same values only under the same compiler.
        ExpectRoundTrip(TDWSingleFieldInterval(Leading(), Sign()));
        ExpectRoundTrip(TDWYearMonthInterval(Leading(), Below(12), Sign()));
        ExpectRoundTrip(TDWDayHourInterval(Leading(), Below(24), Sign()));
        ExpectRoundTrip(TDWDayMinuteInterval(Leading(), Below(24), Below(60), Sign()));
        ExpectRoundTrip(TDWHourMinuteInterval(Leading(), Below(60), Sign()));

        const int16_t precision = static_cast<int16_t>(Below(10));
        // Stays below one whole second at the drawn precision, as a larger count would not fit the
        // fraction's digits.
        const uint32_t fraction = Below(FRACTIONS_PER_SECOND_PREC[precision]);
        ExpectRoundTrip(TDWSecondInterval(Leading(), fraction, Sign()), precision);
        ExpectRoundTrip(TDWMinuteSecondInterval(Leading(), Below(60), fraction, Sign()), precision);
        ExpectRoundTrip(TDWHourSecondInterval(Leading(), Below(60), Below(60), fraction, Sign()), precision);
        ExpectRoundTrip(TDWDaySecondInterval(Leading(), Below(24), Below(60), Below(60), fraction, Sign()), precision);
    }
}

TEST_F(IntervalRandom, DayMinuteArithmeticMatchesWideIntegers)
{
    // The largest leading field with 23:59 behind it, in minutes: one minute less than the next
    // full day.
    const Int128 largest = (static_cast<Int128>(TDW_INTERVAL_MAX_LEADING_FIELD) + 1) * 1440 - 1;
    for (int i = 0; i < ROUNDS; ++i)
    {
        const TDWDayMinuteInterval left(Leading(), Below(24), Below(60), Sign());
        const TDWDayMinuteInterval right(Leading(), Below(24), Below(60), Sign());

        const Int128 sum = Signed(left) + Signed(right);
        TDWDayMinuteInterval result;
        const std::string raised = Raised([&] { result = left + right; });
        if (sum > largest || sum < -largest)
        {
            // Only the part before the parenthesis is compared; without one, find gives npos and
            // the whole text is.
            EXPECT_EQ("InvalidDayMinuteIntervalValue", raised.substr(0, raised.find('(')));
        }
        else
        {
            ASSERT_EQ("", raised);
            EXPECT_TRUE(Signed(result) == sum) << left.ToString() << " + " << right.ToString();
            // Signed maps a negative zero to 0 as well, so the comparison of totals cannot see a
            // wrong sign on a zero sum.
            EXPECT_FALSE(result.IsNegative && sum == 0);
        }

        // Multipliers of every size, up to the whole 64-bit range.
        const long long magnitude = static_cast<long long>(m_random() >> (1 + Below(63)));
        const long long multiplier = Sign() ? -magnitude : magnitude;
        const Int128 product = Signed(left) * multiplier;
        const std::string multiplied = Raised([&] { result = left * multiplier; });
        if (product > largest || product < -largest)
        {
            EXPECT_EQ("IntervalArithOverflow(*)", multiplied) << left.ToString() << " * " << multiplier;
        }
        else
        {
            ASSERT_EQ("", multiplied);
            EXPECT_TRUE(Signed(result) == product) << left.ToString() << " * " << multiplier;
        }
    }
}

TEST_F(IntervalRandom, DaySecondArithmeticMatchesWideIntegers)
{
    for (int i = 0; i < ROUNDS; ++i)
    {
        const int16_t precision = static_cast<int16_t>(Below(10));
        const uint32_t perSecond = FRACTIONS_PER_SECOND_PREC[precision];
        const Int128 largest = (static_cast<Int128>(TDW_INTERVAL_MAX_LEADING_FIELD) + 1) * 86400 * perSecond - 1;
        const TDWDaySecondInterval left(Leading(), Below(24), Below(60), Below(60), Below(perSecond), Sign());
        const TDWDaySecondInterval right(Leading(), Below(24), Below(60), Below(60), Below(perSecond), Sign());

        const Int128 sum = Signed(left, precision) + Signed(right, precision);
        TDWDaySecondInterval result;
        // The values do not carry their precision, so the call has to name the one both fractions
        // are counted in.
        const std::string raised = Raised([&] { result = left.Add(right, precision); });
        if (sum > largest || sum < -largest)
        {
            EXPECT_EQ("InvalidDaySecondIntervalValue", raised.substr(0, raised.find('(')));
        }
        else
        {
            ASSERT_EQ("", raised);
            EXPECT_TRUE(Signed(result, precision) == sum)
                << left.ToString(precision) << " + " << right.ToString(precision);
        }

        const unsigned long long multiplier = m_random() >> Below(64);
        const Int128 magnitude = (Signed(left, precision) < 0) ? -Signed(left, precision) : Signed(left, precision);
        // 999,999,999 days at nine fraction digits take about 77 bits; times a 64-bit multiplier
        // that can pass even 128 bits, so the overflow flag is needed beside the product.
        UInt128 product = 0;
        const bool overflows =
            __builtin_mul_overflow(static_cast<UInt128>(magnitude), static_cast<UInt128>(multiplier), &product);
        const std::string multiplied = Raised([&] { result = left.Multiply(multiplier, precision); });
        if (overflows || product > static_cast<UInt128>(largest))
        {
            EXPECT_EQ("IntervalArithOverflow(*)", multiplied) << left.ToString(precision) << " * " << multiplier;
        }
        else
        {
            ASSERT_EQ("", multiplied);
            // Here the product is at most largest, so the cast back to signed keeps its value.
            const Int128 expected = left.IsNegative ? -static_cast<Int128>(product) : static_cast<Int128>(product);
            EXPECT_TRUE(Signed(result, precision) == expected) << left.ToString(precision) << " * " << multiplier;
        }
    }
}
