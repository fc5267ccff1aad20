// Exact numeric values: arithmetic and comparison, checked against 128-bit
// integers for values of up to 38 digits and against cpp_int for quotients.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "value_testing.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>

using boost::multiprecision::cpp_int;
using Tavro::Support::TDWExactNumericType;
using ValueTesting::RaisedBy;

namespace {

__extension__ typedef __int128 Int128;

TDWExactNumericType Parse(const std::string& in_text)
{
    return TDWExactNumericType(in_text.data(), in_text.size(), true);
}

Int128 Pow10(int in_exponent)
{
    Int128 result = 1;
    for (int i = 0; i < in_exponent; ++i)
    {
        result *= 10;
    }
    return result;
}

// The plain text (leading zero shown) of value x 10^-scale.
std::string Format(Int128 in_value, int in_scale)
{
    const bool negative = in_value < 0;
    std::string digits;
    for (Int128 rest = negative ? -in_value : in_value; rest != 0; rest /= 10)
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
    }
    if (digits.empty())
    {
        return (0 == in_scale) ? "0" : "0." + std::string(static_cast<size_t>(in_scale), '0');
    }
    if (in_scale > 0)
    {
        if (digits.size() <= static_cast<size_t>(in_scale))
        {
            digits.insert(0, static_cast<size_t>(in_scale) - digits.size() + 1, '0');
        }
        digits.insert(digits.size() - static_cast<size_t>(in_scale), ".");
    }
    return negative ? "-" + digits : digits;
}

// A random operand: up to 18 digits at a scale of 0 to 18, so that sums,
// differences and products of two stay within 38 digits.
struct Operand
{
    Int128 unscaled;
    int scale;
    TDWExactNumericType value;
};

Operand RandomOperand(std::mt19937_64& io_random)
{
    const int digits = static_cast<int>(io_random() % 19);
    Int128 unscaled = static_cast<Int128>(io_random() % static_cast<unsigned long long>(Pow10(digits)));
    if (io_random() % 2)
    {
        unscaled = -unscaled;
    }
    const int scale = static_cast<int>(io_random() % 19);
    return Operand{unscaled, scale, TDWExactNumericType(static_cast<long long>(unscaled), scale)};
}

cpp_int Big(const TDWExactNumericType& in_value)
{
    char digits[200];
    in_value.GetMagnitude().ToString(digits, 0);
    return cpp_int(digits);
}

int Sign(Int128 in_value)
{
    return (in_value > 0) - (in_value < 0);
}

} // namespace

TEST(ExactNumericArith, MatchesInt128)
{
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i)
    {
        const Operand a = RandomOperand(random);
        const Operand b = RandomOperand(random);
        SCOPED_TRACE(a.value.ToString(true) + " and " + b.value.ToString(true));
        const int scale = std::max(a.scale, b.scale);
        const Int128 left = a.unscaled * Pow10(scale - a.scale);
        const Int128 right = b.unscaled * Pow10(scale - b.scale);

        EXPECT_EQ(Format(left + right, scale), (a.value + b.value).ToString(true));
        EXPECT_EQ(Format(left - right, scale), (a.value - b.value).ToString(true));
        EXPECT_EQ(Format(a.unscaled * b.unscaled, a.scale + b.scale), (a.value * b.value).ToString(true));
        EXPECT_EQ(Sign(left - right), a.value.Compare(b.value));
        EXPECT_EQ(left < right, a.value < b.value);
        EXPECT_EQ(left == right, a.value == b.value);

        if (0 != right)
        {
            std::string expected;
            if (0 == left)
            {
                expected = "0";
            }
            else if ((a.unscaled == b.unscaled || a.unscaled == -b.unscaled) && (a.scale <= b.scale))
            {
                expected = "0";
            }
            else if ((left < 0 ? -left : left) < (right < 0 ? -right : right))
            {
                expected = a.value.ToString(true);
            }
            else
            {
                expected = Format(left % right, scale);
            }
            EXPECT_EQ(expected, (a.value % b.value).ToString(true));
        }

        const int small = static_cast<int>(random() % 2000001) - 1000000;
        EXPECT_EQ(Format(a.unscaled + static_cast<Int128>(small) * Pow10(a.scale), a.scale),
                  (a.value + small).ToString(true));
        EXPECT_EQ(Format(a.unscaled * small, a.scale), (a.value * small).ToString(true));
        EXPECT_EQ(Format(a.unscaled * 4000000000u, a.scale), (a.value * 4000000000u).ToString(true));
    }
}

TEST(ExactNumericArith, QuotientsKeep134TruncatedDigits)
{
    std::mt19937_64 random(43);
    for (int i = 0; i < 2000; ++i)
    {
        const Operand a = RandomOperand(random);
        const Operand b = RandomOperand(random);
        if ((0 == b.unscaled) || (0 == a.unscaled) || (a.unscaled == b.unscaled) || (a.unscaled == -b.unscaled))
        {
            continue;
        }
        SCOPED_TRACE(a.value.ToString(true) + " / " + b.value.ToString(true));
        const TDWExactNumericType quotient = a.value / b.value;
        // The dividend is widened to 134 digits (k more) and the quotient Q
        // is the widened dividend divided by the divisor, cut to an integer:
        // 0 <= ma x 10^k - Q x mb < mb.
        const int k = a.value.GetExponent() - b.value.GetExponent() - quotient.GetExponent();
        EXPECT_EQ(134 - a.value.GetMagnitude().DigitCount(), k);
        const cpp_int rest = Big(a.value) * boost::multiprecision::pow(cpp_int(10), static_cast<unsigned>(k)) -
                             Big(quotient) * Big(b.value);
        EXPECT_GE(rest, 0);
        EXPECT_LT(rest, Big(b.value));
        EXPECT_EQ(a.value.GetSign() * b.value.GetSign(), quotient.GetSign());
    }
}

TEST(ExactNumericArith, EdgeCases)
{
    EXPECT_EQ("11.25", (Parse("1.25") + Parse("10")).ToString(true));
    EXPECT_EQ("1201", (Parse("1200") + 1).ToString(true));
    EXPECT_EQ(0, (Parse("1200") + 1).GetExponent());

    const ValueTesting::Raised wide = RaisedBy([] { Parse("0.001") + Parse("1e133"); });
    EXPECT_EQ("TDWNumericArithmeticError", wide.key);
    EXPECT_EQ(ValueTesting::Params({"+"}), wide.params);
    // Adding zero never fails, whatever the scales.
    EXPECT_EQ(0, (Parse("0") + Parse("1e200")).Compare(Parse("1e200")));
    EXPECT_EQ(0, (Parse("1e-200") - Parse("0.00")).Compare(Parse("1e-200")));
    EXPECT_EQ("5.00", (Parse("0.00") + Parse("5")).ToString(true));

    EXPECT_EQ("-1.00", (Parse("2.5") * Parse("-0.4")).ToString(true));

    const TDWExactNumericType seven = Parse("7") / Parse("7");
    EXPECT_EQ("1", seven.ToString(true));
    const TDWExactNumericType minusOne = Parse("-7.0") / Parse("7");
    EXPECT_EQ(133, minusOne.GetScale());
    EXPECT_EQ(0, minusOne.Compare(TDWExactNumericType(-1)));
    const TDWExactNumericType third = Parse("1") / Parse("3");
    EXPECT_EQ("0." + std::string(133, '3'), third.ToString(true));
    const TDWExactNumericType twoAndAHalf = Parse("10") / Parse("4");
    EXPECT_EQ(132, twoAndAHalf.GetScale());
    EXPECT_EQ(0, twoAndAHalf.Compare(Parse("2.5")));
    EXPECT_EQ("0", (Parse("0") / Parse("0")).ToString(true));
    const ValueTesting::Raised byZero = RaisedBy([] { Parse("5") / Parse("0"); });
    EXPECT_EQ("InvalidArgumentParam", byZero.key);
    EXPECT_EQ("Divide", byZero.params.at(0));
    EXPECT_EQ(0, (Parse("10") / 4ULL).Compare(Parse("2.5")));

    TDWExactNumericType quotient = Parse("9");
    quotient /= Parse("3");
    EXPECT_EQ(0, quotient.Compare(Parse("3")));

    EXPECT_EQ("1.5", (Parse("7.5") % Parse("2")).ToString(true));
    EXPECT_EQ("-1.5", (Parse("-7.5") % Parse("2")).ToString(true));
    EXPECT_EQ("2", (Parse("2") % Parse("7.5")).ToString(true));
    EXPECT_EQ("0.0", (Parse("7.5") % Parse("2.5")).ToString(true));
    EXPECT_EQ("Modulus", RaisedBy([] { Parse("5") % Parse("0"); }).params.at(0));

    EXPECT_EQ(0, Parse("1.50").Compare(Parse("1.5")));
    EXPECT_EQ(0, Parse("-0").Compare(Parse("0")));
    EXPECT_EQ(1, Parse("1e200").Compare(Parse("1")));
    EXPECT_EQ(-1, Parse("-1e200").Compare(Parse("-1")));
    EXPECT_EQ(-1, Parse("1e-200").Compare(Parse("1")));
    EXPECT_EQ(1, Parse("0").Compare(Parse("-1e-9")));
    EXPECT_TRUE(Parse("5") == 5);
    EXPECT_TRUE(Parse("5.1") > 5);
    EXPECT_TRUE(Parse("-5.1") < -5);
    EXPECT_TRUE(Parse("5") >= 5);

    TDWExactNumericType value = Parse("3.25");
    -value;
    EXPECT_EQ("-3.25", value.ToString(true));
    -(-value);
    EXPECT_EQ("-3.25", value.ToString(true));

    TDWExactNumericType sum = Parse("1.5");
    sum += Parse("2");
    EXPECT_EQ("3.5", sum.ToString(true));
    const TDWExactNumericType before = sum;
    EXPECT_EQ("TDWNumericArithmeticError", RaisedBy([&] { sum += Parse("1e140"); }).key);
    EXPECT_EQ(before.ToString(true), sum.ToString(true));
}

TEST(ExactNumericArith, SignedIntegerDivisorsKeepTheirSign)
{
    const struct
    {
        const char* dividend;
        long long divisor;
        const char* quotient;
    } cases[] = {
        {"10", -1, "-10"},
        {"10", -4, "-2.5"},
        {"-10", -4, "2.5"},
        {"10", 4, "2.5"},
        {"10", std::numeric_limits<long long>::min(), "-1.08420217248550443400745280086994171142578125e-18"},
        {"-7", std::numeric_limits<long long>::min(), "7.58941520739853103805216960608959197998046875e-19"},
        {"0", -4, "0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.dividend) + " / " + std::to_string(c.divisor));
        EXPECT_EQ(0, (Parse(c.dividend) / c.divisor).Compare(Parse(c.quotient)));
    }
    // Narrower and unsigned divisors take the same road.
    EXPECT_EQ(0, (Parse("10") / -4).Compare(Parse("-2.5")));
    EXPECT_EQ(0, (Parse("10") / static_cast<short>(-4)).Compare(Parse("-2.5")));
    EXPECT_EQ(0, (Parse("10") / std::numeric_limits<int>::min()).Compare(Parse("-4.656612873077392578125e-9")));
    EXPECT_EQ(0, (Parse("10") / 4u).Compare(Parse("2.5")));
    EXPECT_EQ(0, (Parse("-10") / std::numeric_limits<unsigned long long>::max())
                     .Compare(Parse("-10") / Parse("18446744073709551615")));

    // A zero divisor is the exact division's own error.
    const ValueTesting::Raised byZero = RaisedBy([] { Parse("5") / 0LL; });
    EXPECT_EQ("InvalidArgumentParam", byZero.key);
    EXPECT_EQ("Divide", byZero.params.at(0));
    EXPECT_EQ("InvalidArgumentParam", RaisedBy([] { Parse("5") / 0; }).key);
}

TEST(ExactNumericArith, ResultsAreValidAndProductsOverflow)
{
    const TDWExactNumericType invalid("x", 1, false);
    EXPECT_TRUE((invalid + Parse("1")).IsValid());
    EXPECT_TRUE((invalid * Parse("1")).IsValid());
    EXPECT_TRUE((Parse("1") % Parse("3")).IsValid());

    const TDWExactNumericType big = Parse(std::string(70, '9'));
    EXPECT_EQ("TDWNumericArithmeticError", RaisedBy([&] { big* big; }).key);
    EXPECT_EQ(ValueTesting::Params({"Multiply"}), RaisedBy([&] { big* big; }).params);
}
