// Text to float and double, and double to text: special texts, correct
// rounding on hard cases, both decimal routines, the text forms written.
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"

#include "number_testing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace Tavro::Support;
using NumberTesting::Capture;
using NumberTesting::Raises;
using NC = NumberConverter;

namespace
{

// It doubles as the direction argument of nextafter below, where it makes each step from a finite
// value go upwards.
constexpr double inf = std::numeric_limits<double>::infinity();

// The length travels with the pointer, so blanks and NUL bytes inside the string reach the
// converter as part of the text. By default a text that is not a number raises; with in_strict
// false the result is 0.0 and the flag, if one is given, tells that zero from a real one.
double ToDouble(const std::string& in_text, bool in_strict = true, bool* out_failed = nullptr)
{
    return NC::ConvertStringToFloatingPoint<double>(in_text.data(), in_text.size(), in_strict, out_failed);
}

float ToFloat(const std::string& in_text, bool in_strict = true, bool* out_failed = nullptr)
{
    return NC::ConvertStringToFloatingPoint<float>(in_text.data(), in_text.size(), in_strict, out_failed);
}

// The correctly rounded value as the C++ library reads it.
template <class T>
T Reference(const std::string& in_text)
{
    T value = 0;
    const auto result = std::from_chars(in_text.data(), in_text.data() + in_text.size(), value);
    // from_chars accepts neither a leading '+' nor leading blanks, so only texts without them can
    // be compared with this reference. On a range error the pointer still stands behind the whole
    // number, so the check holds for overflowing texts too.
    EXPECT_EQ(result.ptr, in_text.data() + in_text.size()) << in_text;
    if (result.ec == std::errc::result_out_of_range)
    {
        // from_chars leaves the value alone on overflow and underflow.
        const bool negative = in_text[0] == '-';
        // The sign of the exponent decides the direction: "1e400" becomes infinity and "1e-400"
        // zero. That works only while the digits cannot outweigh the exponent; 25 digits with
        // "e-1" stay below 1e24, well inside even the float range.
        const bool tiny = in_text.find("e-") != std::string::npos;
        value = tiny ? T(0) : std::numeric_limits<T>::infinity();
        // The sign goes on last, so that underflow gives -0.0 and overflow gives minus infinity
        // for negative texts. EXPECT_EQ takes -0.0 and 0.0 as equal, so comparisons with this
        // value do not check the sign of a zero.
        value = negative ? -value : value;
    }
    return value;
}

// Runs the body with each decimal routine of the process-wide switch.
class BothDecimalRoutines : public ::testing::TestWithParam<bool>
{
protected:
    // The switch is static and outlives the test object, so it has to be set before each test body
    // and put back afterwards. Without the reset, tests outside this fixture would run with
    // whichever routine came last.
    void SetUp() override { ConversionUtilities::s_UseStdlibStrtod = GetParam(); }
    void TearDown() override { ConversionUtilities::s_UseStdlibStrtod = false; }
};

// Each TEST_P below runs twice, and the generated suffix shows in a failure which routine was
// active: "atod" for false, "tavro_strtod" for true.
INSTANTIATE_TEST_SUITE_P(Routine, BothDecimalRoutines, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& in_info) {
                             return in_info.param ? std::string("tavro_strtod") : std::string("atod");
                         });

TEST_P(BothDecimalRoutines, SpecialTexts)
{
    // Case does not matter, and three lengths of the word count as infinity: "inf", "infin" and
    // "infinity". Lengths in between or beyond are refused further down.
    for (const char* text : {"inf", "INF", "Infinity", "infin", "INFINITY", "iNfInItY"})
    {
        EXPECT_EQ(ToDouble(text), inf) << text;
        EXPECT_EQ(ToFloat(text), std::numeric_limits<float>::infinity()) << text;
    }
    for (const char* text : {"-inf", "-INFINITY", "-Infin"})
    {
        EXPECT_EQ(ToDouble(text), -inf) << text;
        EXPECT_EQ(ToFloat(text), -std::numeric_limits<float>::infinity()) << text;
    }
    for (const char* text : {"nan", "NAN", "NaN"})
    {
        const double value = ToDouble(text);
        // A NaN is unequal to itself, so EXPECT_EQ cannot be used here. The sign bit is checked as
        // well, because the result has to be a positive NaN.
        EXPECT_TRUE(std::isnan(value) && !std::signbit(value)) << text;
        EXPECT_TRUE(std::isnan(ToFloat(text))) << text;
    }
    // Not special: handed to the decimal routine, which takes none of them.
    for (const char* text : {"+inf", "-nan", "INFINITYX", "in", "-in", "nana", "infinite", "i nf", "-", "NaN0"})
    {
        // Strict mode reports the refused text itself as the parameter of the error. The same text
        // then goes through the lenient path, which must give zero and set the flag.
        EXPECT_TRUE(Raises([&] { ToDouble(text); }, "StrToNumConvFailed", text));
        bool failed = false;
        EXPECT_EQ(ToDouble(text, false, &failed), 0.0) << text;
        EXPECT_TRUE(failed) << text;
    }
}

TEST_P(BothDecimalRoutines, FailureFlagAndEmptyText)
{
    bool failed = true;
    EXPECT_EQ(ToDouble("12.5", false, &failed), 12.5);
    EXPECT_FALSE(failed) << "cleared on entry";

    EXPECT_TRUE(Raises([] { ToDouble("abc"); }, "StrToNumConvFailed", "abc"));
    // The lenient call returns normally after a failure, with 0.0 as the result.
    EXPECT_EQ(ToDouble("abc", false, &failed), 0.0);
    EXPECT_TRUE(failed);
    // The flag is optional. Without it a refused text gives the same 0.0 as the text "0", so a
    // caller who needs the difference has to pass one.
    EXPECT_EQ(ToDouble("abc", false, nullptr), 0.0);

    // Overflow is a success, not a failure.
    EXPECT_EQ(ToDouble("1e400", false, &failed), inf);
    EXPECT_FALSE(failed);
    // Strict mode does not raise for a value out of range. 1e39 lies above the largest float,
    // about 3.4e38, and 1e-50 lies far below half of the smallest subnormal, about 1.4e-45, so
    // they become infinity and zero.
    EXPECT_EQ(ToFloat("1e39", true), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ToFloat("1e-50", true), 0.0f);

    for (bool strict : {true, false})
    {
        // Empty text counts as zero and not as a failure, in both modes and in the narrow and wide
        // forms alike.
        EXPECT_EQ(ToDouble("", strict, &failed), 0.0);
        EXPECT_FALSE(failed);
        EXPECT_EQ(NC::ConvertWStringToDouble(tavro_wstring(), strict), 0.0);
        EXPECT_EQ(NC::ConvertWStringToSingle(tavro_wstring(L""), strict), 0.0f);
    }
}

TEST_P(BothDecimalRoutines, WholeTextMustBeConsumed)
{
    // A valid number at the front is not enough; what follows it makes the whole text fail. That
    // includes a trailing blank, although a leading one is accepted, a decimal comma, and an
    // exponent letter without digits.
    EXPECT_TRUE(Raises([] { ToDouble("1.5x"); }, "StrToNumConvFailed", "1.5x"));
    EXPECT_TRUE(Raises([] { ToDouble("1.5 "); }, "StrToNumConvFailed", "1.5 "));
    EXPECT_TRUE(Raises([] { ToDouble("1,5"); }, "StrToNumConvFailed", "1,5"));
    EXPECT_TRUE(Raises([] { ToDouble("1e"); }, "StrToNumConvFailed", "1e"));
    // The NUL is a counted byte like the others, so the text must not be read as "1". The expected
    // parameter is built with its length for the same reason: it has to keep all three bytes.
    const char embedded[] = {'1', '\0', '5'};
    EXPECT_TRUE(Raises([&] { NC::ConvertStringToFloatingPoint<double>(embedded, 3, true); }, "StrToNumConvFailed",
                       std::string(embedded, 3)));
    // Only the counted bytes are read.
    EXPECT_EQ(NC::ConvertStringToFloatingPoint<double>("2.5e1xyz", 5, true), 25.0);
    EXPECT_EQ(NC::ConvertWStringToDouble(L"-0.125", true), -0.125);
    // -0.0 equals 0.0 in a comparison, so a lost sign would go unnoticed unless the sign bit is
    // read directly.
    EXPECT_TRUE(std::signbit(ToDouble("-0")));
    EXPECT_EQ(NC::ConvertWStringToDouble(L"x", false), 0.0);
}

// Texts whose rounding needs more than the first 17 digits.
TEST_P(BothDecimalRoutines, HardCasesAreCorrectlyRounded)
{
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one, ...992;
    // the same with ".0000000001" behind it has to go up to ...994. The last three texts surround
    // 1 + 2^-53 in the same way: the exact midpoint and the one below it give 1, the one above
    // gives the next double. 2.4703282292062327e-324 lies just under half of the smallest
    // subnormal and gives zero, while ...328e-324 gives that subnormal.
    const char* texts[] = {
        "2.2250738585072011e-308", "2.2250738585072012e-308", "2.2250738585072014e-308",
        "9007199254740993", "9007199254740993.0000000001", "9007199254740995",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.797693134862315807e308",
        "4.9406564584124654e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
        "7.038531e-26", "0.1", "0.3", "1e23", "8.533e+68", "4.1006e-184", "9.998e+307",
        "9.9538452227e-280", "6.47660115e-260", "7.4e+47", "5.92e+48", "7.35e+66", "8.32116e+55",
        "123456789012345678901234567890", "0.000000000000000000000000000000000000000001",
        "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
    };
    for (const char* text : texts)
    {
        EXPECT_EQ(ToDouble(text), Reference<double>(text)) << text;
        // Many of these texts lie outside the float range, such as 8.533e+68 and 4.1006e-184, so
        // the float pass also covers results of infinity and zero.
        EXPECT_EQ(ToFloat(text), Reference<float>(text)) << text;
    }
}

// Exact decimal expansions of the midpoint between two neighbouring doubles,
// and the same nudged by one unit in the last of ~770 digits: the nearest
// double flips there, so only a correctly rounding reader passes.
TEST_P(BothDecimalRoutines, MidpointsBetweenNeighbours)
{
    // The fixed seed produces the same cases in each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    // The range runs from the smallest subnormal to the largest binary exponent, so the midpoints
    // include those between subnormals, where fewer bits are left.
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    for (int i = 0; i < 300; ++i)
    {
        // The shift leaves 52 random bits, and dividing by 2^52 turns them into a fraction below
        // 1. Adding 1 gives a significand from 1 up to but not including 2, which ldexp then
        // scales by the power of two.
        const double low = std::ldexp(1.0 + static_cast<double>(random() >> 12) / 4503599627370496.0, exponent(random));
        const double high = std::nextafter(low, inf);
        // The neighbour above the largest double is infinite and has no midpoint to test.
        if (!std::isfinite(high) || low == 0.0)
        {
            continue;
        }
        // Long double holds the midpoint exactly; glibc prints it exactly.
        const long double mid = (static_cast<long double>(low) + static_cast<long double>(high)) / 2;
        char text[1200];
        const int length = std::snprintf(text, sizeof text, "%.780Le", mid);
        // snprintf returns the length the full text needs, even when it had to cut it, so this
        // check proves that nothing was lost at the end of the buffer.
        ASSERT_LT(length, static_cast<int>(sizeof text));
        std::string exact(text);
        // The expansion ends in zeros after its last non-zero digit.
        const size_t e = exact.find('e');
        // The search runs backwards from the character before the 'e', so zeros in the exponent
        // are not looked at.
        const size_t lastDigit = exact.find_last_not_of('0', e - 1);
        // At least one trailing zero must have been printed. If the last printed digit were not a
        // zero, the expansion might go on beyond it and the text would not be the exact midpoint.
        ASSERT_LT(lastDigit + 1, e) << "needs more digits: " << exact;
        const std::string mantissa = exact.substr(0, lastDigit + 1);
        const std::string power = exact.substr(e);

        uint64_t lowBits;
        std::memcpy(&lowBits, &low, sizeof lowBits);
        // Neighbouring doubles have consecutive bit patterns, so exactly one of the two ends in a
        // zero bit. A tie goes to that one, which is high when low is odd.
        const double even = (lowBits & 1) ? high : low;
        EXPECT_EQ(ToDouble(mantissa + power), even) << mantissa << power;
        // One more digit behind the exact expansion puts the text above the midpoint by a tenth of
        // its last place, so the tie rule no longer applies.
        EXPECT_EQ(ToDouble(mantissa + "1" + power), high) << "above " << mantissa << power;
        std::string below = mantissa;
        // The last digit is not zero after the trimming above, so it can be lowered without a
        // borrow. An ending of 5 turns into 49, which is just under the midpoint.
        --below.back();
        EXPECT_EQ(ToDouble(below + "9" + power), low) << "below " << mantissa << power;
    }
}

// Up to 15 significant digits and a power of ten within +-22: both factors
// are exact doubles, so one IEEE multiplication or division is the correctly
// rounded result; the converter must agree with it exactly.
TEST_P(BothDecimalRoutines, ExactCasesTakeOneOperation)
{
    std::mt19937_64 random(15);
    // Powers of ten up to 10^22 are exact in a double, because 5^22 is less than 2^53 and the
    // factor 2^22 only moves the exponent. The products in the loop are therefore free of
    // rounding.
    double powers[23];
    powers[0] = 1.0;
    for (int k = 1; k <= 22; ++k)
    {
        powers[k] = powers[k - 1] * 10.0;
    }
    for (int i = 0; i < 100000; ++i)
    {
        const unsigned long long mantissa = random() % 1000000000000000ull; // at most 15 digits
        const int power = static_cast<int>(random() % 45) - 22;
        // A negative power divides by the positive one. Multiplying by 10^-2, for instance, would
        // bring in a factor that is already rounded, and the result could be off by one bit.
        // 123e-2 is computed as 123 / 100.
        const double expected = power >= 0 ? static_cast<double>(mantissa) * powers[power]
                                           : static_cast<double>(mantissa) / powers[-power];
        const std::string text = std::to_string(mantissa) + "e" + std::to_string(power);
        ASSERT_EQ(ToDouble(text), expected) << text;
        // The library's reading has to agree too, which confirms the arithmetic used for the
        // expected value. ASSERT stops at the first mismatch, so that a general error does not
        // print thousands of lines.
        ASSERT_EQ(ToDouble(text), Reference<double>(text)) << text;
    }
}

TEST_P(BothDecimalRoutines, RandomTextsMatchTheReference)
{
    std::mt19937_64 random(99);
    for (int i = 0; i < 100000; ++i)
    {
        // With up to 25 digits, many texts carry more than the 17 digits that are enough to
        // identify a double, and the surplus digits still take part in the rounding.
        const int digits = 1 + static_cast<int>(random() % 25);
        std::string text = (random() & 1) ? "-" : "";
        for (int d = 0; d < digits; ++d)
        {
            text += static_cast<char>('0' + random() % 10);
            // A point can only follow the first digit. With a single digit this gives texts such
            // as "7.e12", which both readers must accept.
            if (d == 0 && (random() & 1))
            {
                text += '.';
            }
        }
        // Exponents from -350 to 349 go past both ends of the double range, so zero and infinity
        // turn up among the results.
        text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
        ASSERT_EQ(ToDouble(text), Reference<double>(text)) << text;
        ASSERT_EQ(ToFloat(text), Reference<float>(text)) << text;
    }
}

TEST_P(BothDecimalRoutines, LongTextsBeyondAtodsWindow)
{
    // More than 1279 characters: still one number.
    EXPECT_EQ(ToDouble("1" + std::string(1300, '0') + "e-1300"), 1.0);
    // Leading zeros add length but no value, so the digits that count come only after 1300
    // characters and must still be read.
    EXPECT_EQ(ToDouble(std::string(1300, '0') + "1.5"), 1.5);
    EXPECT_EQ(ToFloat("-" + std::string(1300, '0') + "2.5e-1"), -0.25f);
    // The error has to carry the complete text, all 1300 digits and the letter behind them, and
    // not a shortened copy.
    EXPECT_TRUE(Raises([] { ToDouble(std::string(1300, '1') + "x"); }, "StrToNumConvFailed",
                       std::string(1300, '1') + "x"));
}

TEST(FloatParse, SingleIsRoundedOnceFromTheText)
{
    // The double nearest to this text is exactly halfway between 1 and the
    // next float; rounding that double again would give 1.
    const std::string text = "1.00000005960464477539062500001";
    EXPECT_EQ(ToFloat(text), std::nextafter(1.0f, 2.0f));
    // This is 1 + 2^-24, midway between 1 and the next float. The text above differs by only
    // 1e-29, too little for a double to hold, so the two can be told apart only by rounding from
    // the digits.
    EXPECT_EQ(ToFloat("1.000000059604644775390625"), 1.0f) << "the exact midpoint rounds to even";
    // A leading plus and a leading blank are accepted, and the text behind them is still rounded
    // just once.
    EXPECT_EQ(ToFloat("+1.00000005960464477539062500001"), std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(ToFloat(" -1.00000005960464477539062500001"), -std::nextafter(1.0f, 2.0f));
    // Just below the midpoint above the largest float.
    EXPECT_EQ(ToFloat("340282356779733661637539395458142568447.9"), std::numeric_limits<float>::max());
    // This is the midpoint between the largest float and 2^128. The tie goes to the even side,
    // which is 2^128, and that is out of range, so the result is infinity.
    EXPECT_EQ(ToFloat("340282356779733661637539395458142568448"), std::numeric_limits<float>::infinity());
}

TEST(FloatFormat, TextForms)
{
    // Doubles are written with at most 15 significant digits and without trailing zeros, and the
    // exponent has at least three digits. 123456789012345678 is rounded to 1.23456789012346 and
    // gets e+017. Negative zero and negative NaN lose their sign.
    const struct
    {
        double value;
        const char* text;
    } doubles[] = {
        {1e20, "1e+020"},
        {0.5, "0.5"},
        {100, "100"},
        {-100, "-100"},
        {0, "0"},
        {-0.0, "0"},
        {1.5e-8, "0.000000015"},
        {1e15, "1e+015"},
        {1e100, "1e+100"},
        {-2.5e-300, "-2.5e-300"},
        {123456789012345678.0, "1.23456789012346e+017"},
        {3.14159265358979, "3.14159265358979"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {inf, "INFINITY"},
        {-inf, "-INFINITY"},
        {std::numeric_limits<double>::max(), "1.79769313486232e+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
    };
    for (const auto& c : doubles)
    {
        EXPECT_EQ(NC::ConvertDouble64ToString(c.value), c.text);
        EXPECT_EQ(NC::ConvertToWString<double>(c.value).GetAsUTF8(), c.text);
    }

    // Floats get seven significant digits. 2147483647 is not a float; the literal is already
    // 2147483648 and is written as 2.147484e+009. The float 1.5e-8 takes the exponent form, where
    // the double of the same value stays fixed.
    const struct
    {
        float value;
        const char* text;
    } floats[] = {
        {3.14159265f, "3.141593"},
        {1e20f, "1e+020"},
        {1.5e-8f, "1.5e-008"},
        {std::numeric_limits<float>::infinity(), "INFINITY"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {2147483647.0f, "2.147484e+009"},
    };
    for (const auto& c : floats)
    {
        EXPECT_EQ(NC::ConvertDouble32ToString(c.value), c.text);
        EXPECT_EQ(NC::ConvertToWString<float>(c.value).GetAsUTF8(), c.text);
    }
}

TEST(FloatFormat, ReadsBackItsOwnText)
{
    // Fifteen significant digits from 1 upwards survive a round trip exactly.
    std::mt19937_64 random(5);
    for (int i = 0; i < 100000; ++i)
    {
        // The sum lies between 100000000000000 and 999999999999999, so there are exactly fifteen
        // digits and the first is never zero.
        const std::string digits = std::to_string(100000000000000ull + random() % 900000000000000ull);
        const int point = 1 + static_cast<int>(random() % 15);
        // The point stands behind 1 to 15 digits and the exponent is 0 to 299, so no value is
        // below 1. The largest, near 1e314, overflow to infinity, and its text must read back as
        // well.
        const std::string text = digits.substr(0, point) + "." + digits.substr(point) + "e" +
                                 std::to_string(static_cast<int>(random() % 300));
        // The starting value comes from the library, so an error in the converter's reading cannot
        // cancel out on the way back.
        const double value = Reference<double>(text);
        const std::string written = NC::ConvertDouble64ToString(value);
        ASSERT_EQ(ToDouble(written), value) << text << " written as " << written;
    }
    for (double value : {inf, -inf})
    {
        EXPECT_EQ(ToDouble(NC::ConvertDouble64ToString(value)), value);
    }
    EXPECT_TRUE(std::isnan(ToDouble(NC::ConvertDouble64ToString(std::nan("")))));
}

TEST(FloatFormat, IsNan)
{
    // Negating a NaN flips its sign bit. The assertion after it makes sure that the sign is really
    // set before IsNan is tried on it.
    const double negativeNan = -std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(std::signbit(negativeNan));
    EXPECT_TRUE(NC::IsNan(negativeNan));
    EXPECT_TRUE(NC::IsNan(std::numeric_limits<double>::signaling_NaN()));
    EXPECT_TRUE(NC::IsNan(-std::numeric_limits<float>::quiet_NaN()));
    // The infinities are the close cases: they share the all-ones exponent with NaN and differ
    // only in having a zero fraction.
    for (double value : {inf, -inf, 0.0, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()})
    {
        EXPECT_FALSE(NC::IsNan(value)) << value;
        EXPECT_FALSE(NC::IsNan(static_cast<float>(value))) << value;
    }
}

TEST(FloatParseDeath, NullTextEndsTheProcess)
{
    // A null source ends the process even in strict mode instead of raising an error. The second
    // argument is the pattern that the output of the dying process has to contain.
    EXPECT_DEATH(NC::ConvertStringToFloatingPoint<double>(nullptr, 1, true), "in_source");
}

} // namespace

TEST(FloatFormat, SmallMagnitudesKeepTheirSignificantDigits)
{
    // Below 1 the fixed form stays while it keeps every digit the value needs
    // (up to 15 or 7); past that the exponent form keeps them.
    const struct
    {
        // 1.5e-8 needs nine decimals and stays fixed, while 1.234567e-10 would need sixteen and
        // takes the exponent form. In 0.00123456789012346 the fifteen digits count from the first
        // non-zero one. 0.9999999999999999 rounds up to 1 and leaves no decimals at all.
        double value;
        const char* text;
    } doubles[] = {
        {-5.4419012345678e-13, "-5.4419012345678e-013"},
        {0.001234567890123456, "0.00123456789012346"},
        {1.234567e-10, "1.234567e-010"},
        {1.5e-8, "0.000000015"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.9999999999999999, "1"},
        {-0.25, "-0.25"},
    };
    for (const auto& c : doubles)
    {
        EXPECT_EQ(NC::ConvertDouble64ToString(c.value), c.text);
    }
    EXPECT_EQ(NC::ConvertDouble32ToString(1.2345678e-5f), "1.234568e-005");
    EXPECT_EQ(NC::ConvertDouble32ToString(0.015f), "0.015");
}

TEST(FloatFormat, RoundTripTextIsShortestWithAnExponent)
{
    const double dmax = std::numeric_limits<double>::max();
    // The text has just enough digits to read back as the same value: one for the smallest
    // subnormal, seventeen for 0.1 + 0.2. The largest double shows why this form exists beside the
    // 15-digit one, whose 1.79769313486232e+308 is rounded up and would read back as infinity. The
    // sign of zero is kept here.
    const struct
    {
        double value;
        const char* text;
    } doubles[] = {
        {1.5, "1.5E0"},
        {0, "0E0"},
        {-0.0, "-0E0"},
        {100, "1E2"},
        {0.1, "1E-1"},
        {0.1 + 0.2, "3.0000000000000004E-1"},
        {-5.441901234567891e-13, "-5.441901234567891E-13"},
        {dmax, "1.7976931348623157E308"},
        {-dmax, "-1.7976931348623157E308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014E-308"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {-std::numeric_limits<double>::denorm_min(), "-5E-324"},
        {123456789012345678.0, "1.2345678901234568E17"},
    };
    for (const auto& c : doubles)
    {
        EXPECT_EQ(NC::ConvertDouble64ToRoundTripText(c.value), c.text);
    }
    // 16777217 is 2^24 + 1, which a float cannot hold, so the literal is already 16777216 before
    // it is written.
    const struct
    {
        float value;
        const char* text;
    } floats[] = {
        {3.14159265f, "3.1415927E0"},
        {std::numeric_limits<float>::max(), "3.4028235E38"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {-0.0f, "-0E0"},
        {16777217.0f, "1.6777216E7"},
    };
    for (const auto& c : floats)
    {
        EXPECT_EQ(NC::ConvertDouble32ToRoundTripText(c.value), c.text);
    }
    // Infinity and NaN have no digits and exponent to write, so this form refuses them, unlike
    // ConvertDouble64ToString.
    for (const double special : {inf, -inf, std::nan("")})
    {
        EXPECT_ANY_THROW(NC::ConvertDouble64ToRoundTripText(special)) << special;
    }
}

TEST(FloatFormat, RoundTripTextReadsBackBitForBit)
{
    // Random bit patterns cover every exponent, subnormals and both signs.
    std::mt19937_64 random(11);
    for (int i = 0; i < 200000; ++i)
    {
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
        {
            continue;
        }
        const std::string text = NC::ConvertDouble64ToRoundTripText(value);
        const double back = ToDouble(text);
        // The bytes are compared because == would accept 0.0 in place of -0.0.
        ASSERT_EQ(0, std::memcmp(&back, &value, sizeof value)) << text;
        ASSERT_NE(std::string::npos, text.find('E')) << text;
        // The upper half of the same pattern serves as a float. It needs its own check for
        // infinity and NaN, because its exponent is only 8 bits wide and can be all ones while the
        // double is finite.
        const uint32_t floatBits = static_cast<uint32_t>(bits >> 32);
        float single;
        std::memcpy(&single, &floatBits, sizeof single);
        if (!std::isfinite(single))
        {
            continue;
        }
        // A REAL's text is read as a DOUBLE and then narrowed.
        const float narrowed = static_cast<float>(ToDouble(NC::ConvertDouble32ToRoundTripText(single)));
        ASSERT_EQ(0, std::memcmp(&narrowed, &single, sizeof single)) << NC::ConvertDouble32ToRoundTripText(single);
    }
}
