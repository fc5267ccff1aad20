// Decimal readers and writer of the tools layer. The oracle for values is the
// C library's correctly rounded strtod_l in the "C" locale.
#include "Tools/atod.h"

#include <gtest/gtest.h>

#include <iomanip>

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();

// Identical doubles, telling -0.0 from 0.0.
testing::AssertionResult SameDouble(double expected, double actual)
{
    if (std::memcmp(&expected, &actual, sizeof(double)) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected " << std::hexfloat << expected << " (" << std::defaultfloat
                                       << std::setprecision(17) << expected << "), got " << std::hexfloat << actual
                                       << " (" << std::defaultfloat << actual << ")";
}

struct CLocaleOracle
{
    CLocaleOracle() : loc(newlocale(LC_ALL_MASK, "C", nullptr)) {}
    ~CLocaleOracle() { freelocale(loc); }
    CLocaleOracle(const CLocaleOracle&) = delete;
    CLocaleOracle& operator=(const CLocaleOracle&) = delete;

    // Value and characters read by the C library.
    std::pair<double, size_t> read(const std::string& text) const
    {
        char* end = nullptr;
        const double v = strtod_l(text.c_str(), &end, loc);
        return {v, static_cast<size_t>(end - text.c_str())};
    }

    locale_t loc;
};

uint32_t not_read() { return ATOD_NOT_A_NUMBER; }

// ---------------------------------------------------------------------------

TEST(Atod, Table)
{
    struct Case
    {
        const char* text;
        double value;
        uint32_t length;
    };
    const Case cases[] = {
        {"1.5e3", 1500, 5},
        {"  -12", -12, 5},
        {"1.", 1, 2},
        {".5", 0.5, 2},
        {"+.5e-1", 0.05, 6},
        {"\x01\x1f 7", 7, 4},
        {"1e5x", 1e5, 4 - 1},
        {"12abc", 12, 2},
        {"0x10", 0, 1},
        {"1,5", 1, 1},
        {"007", 7, 3},
        {"0.3", 0.3, 3},
        {"123456789012345e-22", 123456789012345e-22, 19},
        {"1e-400", 0, 6},
        {"1e400", kInf, 5},
        {"1e4000", kInf, 6}, // every exponent digit is read
        {"-1e-4000", -0.0, 8},
        {"-0", -0.0, 2},
        {"1.7976931348623157e308", DBL_MAX, 22},
        // Not numbers: no mantissa digit, or an 'e' without exponent digits.
        {".", 0, not_read()},
        {"-", 0, not_read()},
        {"", 0, 0},
        {"  ", 0, not_read()},
        {"1e", 0, not_read()},
        {"1e+", 0, not_read()},
        {"e5", 0, not_read()},
        {".e5", 0, not_read()},
        {"-.e5", 0, not_read()},
        {"inf", 0, not_read()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        uint32_t length = static_cast<uint32_t>(std::strlen(c.text));
        EXPECT_TRUE(SameDouble(c.value, atod(c.text, &length)));
        EXPECT_EQ(length, c.length);
        // Without a length the NUL ends the text.
        EXPECT_TRUE(SameDouble(c.value, atod(c.text, nullptr)));
    }
}

TEST(Atod, CountedTexts)
{
    // The count ends the text; no terminator needed.
    const char digits[] = {'1', '2', '3', '4', '5', '6'};
    uint32_t length = 3;
    EXPECT_EQ(atod(digits, &length), 123);
    EXPECT_EQ(length, 3u);

    // A count of 0 gives 0 and leaves the count alone.
    length = 0;
    EXPECT_EQ(atod("17", &length), 0);
    EXPECT_EQ(length, 0u);

    // Only the first 1279 characters of a long text are read.
    const std::string many(1300, '1');
    length = static_cast<uint32_t>(many.size());
    EXPECT_EQ(atod(many.c_str(), &length), kInf);
    EXPECT_EQ(length, ATOD_MAX_TEXT);

    std::string small = "0." + std::string(1290, '0') + "1";
    length = static_cast<uint32_t>(small.size());
    EXPECT_TRUE(SameDouble(0.0, atod(small.c_str(), &length)));
    EXPECT_EQ(length, ATOD_MAX_TEXT);
}

// ---------------------------------------------------------------------------

TEST(TavroStrtod, HardCases)
{
    constexpr size_t kWhole = ~size_t{0};
    struct Case
    {
        const char* text;
        double value;
        size_t used; // kWhole: the whole text
    };
    const Case cases[] = {
        {"0.1", 0.1, 3},
        // Just below the smallest normal: the largest subnormal.
        {"2.2250738585072011e-308", std::nextafter(DBL_MIN, 0.0), 23},
        {"2.2250738585072012e-308", DBL_MIN, 23},
        {"9007199254740993", 9007199254740992.0, 16},                                      // tie to even
        {"9007199254740993.00000000000000000000000000001", 9007199254740994.0, kWhole},        // just above the tie
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1, kWhole},              // 0.1 exactly
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min(), 23},
        {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min(), 23},
        {"2.4703282292062327e-324", 0.0, 23},
        {"1.7976931348623158e308", DBL_MAX, 22},
        {"1.7976931348623159e308", kInf, 22},
        {"1e309", kInf, 5},
        {"-1e309", -kInf, 6},
        {"1e-400", 0.0, 6},
        {"-1e-400", -0.0, 7},
        {"1e99999999999", kInf, 13},
        {"0." "00000000000000000000000000000000000000000000000000" "1e50", 0.1, kWhole},
        {"0x10", 0.0, 1},
        {"  +7", 7, 4},
        {"\t\n\v\f\r 1", 1, 7},
        {"5e", 5, 1},
        {"5e+", 5, 1},
        {"5e+3", 5000, 4},
        {"1.", 1, 2},
        {".5", 0.5, 2},
        {"000", 0, 3},
        {"-0", -0.0, 2},
        {"1,5", 1, 1},
        // No number: the end stays at the start.
        {"inf", 0, 0},
        {"infinity", 0, 0},
        {"nan", 0, 0},
        {"+", 0, 0},
        {"-", 0, 0},
        {" .", 0, 0},
        {"-.e5", 0, 0},
        {"e5", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        errno = 4242;
        char* end = nullptr;
        EXPECT_TRUE(SameDouble(c.value, tavro_strtod(c.text, &end)));
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used == kWhole ? std::strlen(c.text) : c.used);
        EXPECT_EQ(errno, 4242);
        EXPECT_TRUE(SameDouble(c.value, tavro_strtod(c.text, nullptr)));
    }
}

// ---------------------------------------------------------------------------
// Random texts against the oracle.

std::string random_digits(std::mt19937& rng, int count, bool nonzero_first)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back(static_cast<char>('0' + std::uniform_int_distribution<int>(i == 0 && nonzero_first ? 1 : 0, 9)(rng)));
    return s;
}

// A text of `significant` digits whose value is (those digits) x 10^g, with
// the point and the written exponent placed at random.
std::string decimal_text(std::mt19937& rng, int significant, int g)
{
    const std::string digits = random_digits(rng, significant, true);
    // Choose how many of the digits go after the point, then write the
    // exponent that makes the value right.
    const int after_point = std::uniform_int_distribution<int>(0, significant + 3)(rng);
    const int leading_zeros = std::uniform_int_distribution<int>(0, 2)(rng);
    std::string mantissa;
    if (after_point == 0)
        mantissa = std::string(static_cast<size_t>(leading_zeros), '0') + digits;
    else if (after_point <= significant)
        mantissa = digits.substr(0, static_cast<size_t>(significant - after_point)) + "." +
                   digits.substr(static_cast<size_t>(significant - after_point));
    else
        mantissa = std::string(static_cast<size_t>(leading_zeros), '0') + "." +
                   std::string(static_cast<size_t>(after_point - significant), '0') + digits;
    const int exponent = g + after_point;
    std::string text = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? "-" : "";
    text += mantissa;
    if (exponent != 0 || std::uniform_int_distribution<int>(0, 4)(rng) == 0)
        text += (std::uniform_int_distribution<int>(0, 1)(rng) ? "e" : "E") + std::to_string(exponent);
    return text;
}

TEST(Atod, ExactWithinFifteenDigitsAndExponent22)
{
    const CLocaleOracle oracle;
    std::mt19937 rng(2140);
    for (int i = 0; i < 200000; ++i)
    {
        const int significant = std::uniform_int_distribution<int>(1, 15)(rng);
        const int g = std::uniform_int_distribution<int>(-22, 22)(rng);
        const std::string text = decimal_text(rng, significant, g);
        const auto [expected, used] = oracle.read(text);
        ASSERT_EQ(used, text.size()) << text;
        uint32_t length = static_cast<uint32_t>(text.size());
        ASSERT_TRUE(SameDouble(expected, atod(text.c_str(), &length))) << text;
        ASSERT_EQ(length, text.size()) << text;
    }
}

TEST(Atod, CorrectlyRoundedEverywhere)
{
    // Beyond the exact domain atod hands over to the correctly rounded path;
    // long digit runs, halfway cases and the ends of the range included.
    const CLocaleOracle oracle;
    std::mt19937 rng(77);
    for (int i = 0; i < 200000; ++i)
    {
        const int significant = std::uniform_int_distribution<int>(1, i % 10 == 0 ? 60 : 25)(rng);
        const int g = std::uniform_int_distribution<int>(-360, 330)(rng);
        std::string text = decimal_text(rng, significant, g);
        const auto [expected, used] = oracle.read(text);
        uint32_t length = static_cast<uint32_t>(text.size());
        ASSERT_TRUE(SameDouble(expected, atod(text.c_str(), &length))) << text;
        ASSERT_EQ(length, used) << text;
        char* end = nullptr;
        ASSERT_TRUE(SameDouble(expected, tavro_strtod(text.c_str(), &end))) << text;
        ASSERT_EQ(static_cast<size_t>(end - text.c_str()), used) << text;
    }
}

TEST(Atod, RoundTripsShortestDoubles)
{
    // Every double printed with 17 digits reads back to itself.
    std::mt19937_64 rng(5);
    for (int i = 0; i < 100000; ++i)
    {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d))
            continue;
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", d);
        uint32_t length = static_cast<uint32_t>(std::strlen(text));
        ASSERT_TRUE(SameDouble(d, atod(text, &length))) << text;
        ASSERT_TRUE(SameDouble(d, tavro_strtod(text, nullptr))) << text;
    }
}

TEST(TextParsers, RandomBytesNeverCrashAndAgreeWithTheOracle)
{
    // Decimal-only alphabet (no hex, inf or nan letters), so the C library's
    // grammar and ours coincide except for the leading blanks.
    const char alphabet[] = "0123456789000..++--eeEE  \tz,";
    const CLocaleOracle oracle;
    std::mt19937 rng(99);
    for (int i = 0; i < 100000; ++i)
    {
        const size_t n = std::uniform_int_distribution<size_t>(0, i % 100 == 0 ? 2000 : 24)(rng);
        std::string text;
        for (size_t k = 0; k < n; ++k)
            text.push_back(alphabet[std::uniform_int_distribution<size_t>(0, sizeof alphabet - 2)(rng)]);
        const auto [expected, used] = oracle.read(text);

        char* end = nullptr;
        const double strtod_value = tavro_strtod(text.c_str(), &end);
        ASSERT_EQ(static_cast<size_t>(end - text.c_str()), used) << text;
        ASSERT_TRUE(SameDouble(expected, strtod_value)) << text;

        uint32_t length = static_cast<uint32_t>(text.size());
        const double atod_value = atod(text.c_str(), &length);
        if (length == ATOD_NOT_A_NUMBER)
            continue;
        ASSERT_LE(length, std::min<size_t>(text.size(), ATOD_MAX_TEXT)) << text;
        if (text.size() <= ATOD_MAX_TEXT)
        {
            ASSERT_EQ(length, used) << text;
            ASSERT_TRUE(SameDouble(expected, atod_value)) << text;
        }
    }

    // Arbitrary bytes, counted and terminated.
    for (int i = 0; i < 100000; ++i)
    {
        std::string bytes(std::uniform_int_distribution<size_t>(0, 40)(rng), '\0');
        for (char& c : bytes)
            c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
        uint32_t length = static_cast<uint32_t>(bytes.size());
        atod(bytes.data(), &length);
        EXPECT_TRUE(length == ATOD_NOT_A_NUMBER || length <= bytes.size());
        atod(bytes.c_str(), nullptr);
        char* end = nullptr;
        tavro_strtod(bytes.c_str(), &end);
        EXPECT_TRUE(end >= bytes.c_str() && end <= bytes.c_str() + std::strlen(bytes.c_str()));
    }
}

// ---------------------------------------------------------------------------

TEST(ModpDtoa3, Table)
{
    struct Case
    {
        uint16_t precision;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {7, 123.456789, "123.4568"},
        {7, 0.5, "0.5"},
        {7, 2.0, "2"},
        {7, 3e10, "3e+10"},          // beyond 2147483647: the %g form
        {7, 0.0000001, "0.0000001"}, // at the bound: fixed
        {7, 0.00000001, "1e-08"},    // below it: the %g form
        {7, 1.5e20, "1.5e+20"},
        {3, 99.96, "100"},           // the rounded fraction carries
        {2, -1.25, "-1.2"},          // a tie with an even digit stays
        {2, 1.75, "1.8"},
        {0, 2.5, "2"},
        {0, 3.5, "4"},
        {0, 0.5, "0.5"},             // below 10^-0: the %g form
        {15, 0.0, "0"},
        {15, -0.0, "0"},
        {15, 1.0 / 3.0, "0.333333333333333"},
        {15, 0.1, "0.1"},
        {15, -123456.789, "-123456.789"},
        {15, 1e-15, "0.000000000000001"},
        {15, 2147483647.0, "2147483647"},
        {15, -2147483647.0, "-2147483647"},
        {15, 2147483648.0, "2147483648"},
        {15, 1e300, "1e+300"},
        {15, -1.2345678901234567e-300, "-1.23456789012346e-300"},
        {20, 1.0 / 3.0, "0.333333333333333"}, // above 15 counts as 15
        {15, kInf, "inf"},
        {15, -kInf, "-inf"},
        {7, 0.00001234567, "0.0000123"}, // precision counts integer and fraction digits, not significant ones
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.precision << " " << std::setprecision(17) << c.value);
        char buffer[32];
        std::memset(buffer, 'Z', sizeof buffer);
        const int n = modp_dtoa3(buffer, c.precision, c.value);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
}

TEST(ModpDtoa3, ShortDecimalsComeOutAsWritten)
{
    // n / 10^k with at most 15 digits is written back exactly as its decimal
    // text without trailing zeros.
    std::mt19937_64 rng(8);
    for (int i = 0; i < 100000; ++i)
    {
        const int digits = std::uniform_int_distribution<int>(1, 15)(rng);
        uint64_t n = 0;
        for (int d = 0; d < digits; ++d)
            n = n * 10 + rng() % 10;
        if (n == 0)
            continue;
        const int k = std::uniform_int_distribution<int>(0, digits)(rng);
        std::string expected = std::to_string(n);
        if (k > 0)
        {
            if (expected.size() <= static_cast<size_t>(k))
                expected.insert(0, static_cast<size_t>(k) + 1 - expected.size(), '0');
            expected.insert(expected.size() - static_cast<size_t>(k), ".");
            while (expected.back() == '0')
                expected.pop_back();
            if (expected.back() == '.')
                expected.pop_back();
        }
        const double value = static_cast<double>(n) / std::pow(10.0, k);
        if (value > 2147483647.0)
            continue;
        char buffer[32];
        modp_dtoa3(buffer, 15, value);
        ASSERT_EQ(std::string(buffer), expected) << n << "e-" << k;
    }
}

} // namespace
