// LargeInteger against Boost.Multiprecision on random and boundary operands.

#include "large_integer_testing.h"

#include "TypedDataWrapper/LargeIntegerKernels.h"

#include <sqltypes.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace LargeIntegerTesting;
namespace LK = Tavro::Support::LargeIntegerKernels;

namespace {

constexpr int SAMPLES_PER_SHAPE = 6;

// Calls in_check for random operands of every pair of word counts.
template <typename Check>
void ForEveryWordCountPair(unsigned int in_seed, Check in_check)
{
    // Both loops below start at zero words, so a check has to cope with an empty operand on either
    // side; the division test branches on b == 0 for this reason.
    Operands operands(in_seed);
    for (int aWords = 0; aWords <= WORDS; ++aWords)
    {
        for (int bWords = 0; bWords <= WORDS; ++bWords)
        {
            for (int sample = 0; sample < SAMPLES_PER_SHAPE; ++sample)
            {
                in_check(operands.WithWords(aWords), operands.WithWords(bWords));
            }
        }
    }
}

std::string Describe(const cpp_int& in_a, const cpp_int& in_b)
{
    return "a=" + in_a.str() + " b=" + in_b.str();
}

} // namespace

TEST(LargeIntegerOracle, AddMatchesOrRaisesOnOverflow)
{
    ForEveryWordCountPair(1, [](const cpp_int& a, const cpp_int& b) {
        SCOPED_TRACE(Describe(a, b));
        const cpp_int expected = a + b;
        // The sum is formed in cpp_int, which grows as needed, so it cannot wrap before it is
        // compared. Limit() is the first value that no longer fits: a sum equal to it must already
        // raise.
        if (expected >= Limit())
        {
            EXPECT_TRUE(RaisesKey([&] { (void)(FromBig(a) + FromBig(b)); }, "TDWNumericArithmeticError", "Add"));
        }
        else
        {
            EXPECT_TRUE(Matches(FromBig(a) + FromBig(b), expected));
        }
    });
}

TEST(LargeIntegerOracle, SubtractMatchesOrRefusesLargerSubtrahend)
{
    ForEveryWordCountPair(2, [](const cpp_int& a, const cpp_int& b) {
        SCOPED_TRACE(Describe(a, b));
        // Equal operands take this branch and must give zero. Only a strictly larger subtrahend is
        // refused, and with the argument key rather than the arithmetic one used for overflow.
        if (a >= b)
        {
            EXPECT_TRUE(Matches(FromBig(a) - FromBig(b), a - b));
            // Operands that share their top words cancel down to few words.
            const cpp_int close = a - (a >> 7);
            // The expected difference works out to a >> 7. For a = 1280, close is 1270 and the
            // result 10; for a below 128, close equals a and the result is zero.
            EXPECT_TRUE(Matches(FromBig(a) - FromBig(close), a - close));
        }
        else
        {
            EXPECT_TRUE(RaisesKey([&] { (void)(FromBig(a) - FromBig(b)); }, "InvalidArgumentParam", "Subtract"));
        }
    });
}

namespace {

// The product, or the overflow error when it does not fit.
template <typename Product>
void ExpectProduct(const cpp_int& in_expected, Product in_product)
{
    // The product comes in as a callable, so nothing is multiplied until the branch is chosen and
    // an exception is thrown inside the try block below.
    if (in_expected < Limit())
    {
        EXPECT_TRUE(Matches(in_product(), in_expected));
        return;
    }
    try
    {
        (void)in_product();
        // ADD_FAILURE only records the failure and does not throw, so it never lands in the catch
        // block and cannot be mistaken for the expected error.
        ADD_FAILURE() << "overflow not raised";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_EQ("TDWNumericArithmeticError", Text(e.GetMessageKeyOrText()));
    }
}

} // namespace

TEST(LargeIntegerOracle, MultiplyMatchesOrRaisesOnOverflow)
{
    Operands operands(3);
    for (int aWords = 0; aWords <= WORDS; ++aWords)
    {
        for (int bWords = 0; bWords <= WORDS; ++bWords)
        {
            for (int sample = 0; sample < SAMPLES_PER_SHAPE; ++sample)
            {
                // Shorter operands too, so that most products fit.
                const cpp_int a = operands.WithWords(aWords);
                // The shift of up to 31 bits varies the length of b within a word, so products end
                // at different bit positions and not only near word boundaries.
                const cpp_int b = operands.WithWords(bWords) >> operands.Between(0, 31);
                SCOPED_TRACE(Describe(a, b));
                ExpectProduct(a * b, [&] { return FromBig(a) * FromBig(b); });
            }
        }
    }
}

TEST(LargeIntegerOracle, MultiplyByNativeIntegers)
{
    Operands operands(4);
    for (int words = 0; words <= WORDS; ++words)
    {
        for (int sample = 0; sample < 4 * SAMPLES_PER_SHAPE; ++sample)
        {
            const cpp_int a = operands.WithWords(words);
            // The first three samples force the factors 0, 1 and 2; random words follow from the
            // fourth on.
            const unsigned int small = (sample < 3) ? static_cast<unsigned int>(sample) : operands.Word();
            const unsigned long long wide =
                (sample < 3) ? static_cast<unsigned long long>(sample)
                             : (static_cast<unsigned long long>(operands.Word()) << 32) | operands.Word();
            SCOPED_TRACE(a.str() + " * " + std::to_string(small) + " / " + std::to_string(wide));
            ExpectProduct(a * small, [&] { return FromBig(a) * small; });
            ExpectProduct(a * wide, [&] { return FromBig(a) * wide; });
            // Shifting keeps the 64-bit type but leaves the upper half zero, so the wide operator
            // is also run with factors that would fit in 32 bits.
            ExpectProduct(a * (wide >> 32), [&] { return FromBig(a) * (wide >> 32); });
        }
    }
}

TEST(LargeIntegerOracle, DivideAndModulusMatch)
{
    ForEveryWordCountPair(5, [](const cpp_int& a, const cpp_int& b) {
        SCOPED_TRACE(Describe(a, b));
        // Zero divisors must leave before the lines below: neither the cpp_int division nor msb
        // accepts zero.
        if (0 == b)
        {
            EXPECT_TRUE(RaisesKey([&] { (void)(FromBig(a) / FromBig(b)); }, "InvalidArgumentParam", "Divide"));
            EXPECT_TRUE(RaisesKey([&] { (void)(FromBig(a) % FromBig(b)); }, "InvalidArgumentParam", "Modulus"));
            return;
        }
        EXPECT_TRUE(Matches(FromBig(a) / FromBig(b), a / b));
        EXPECT_TRUE(Matches(FromBig(a) % FromBig(b), a % b));
        // Divisors whose top word has its highest bit set need no
        // normalisation shift; the others need one.
        const cpp_int normalised = b | (cpp_int(1) << (boost::multiprecision::msb(b) | 31));
        // Or-ing the bit index with 31 moves it to the highest bit of the same word: index 40
        // becomes 63. The divisor therefore gets its top bit set without gaining a word.
        EXPECT_TRUE(Matches(FromBig(a) / FromBig(normalised), a / normalised));
        EXPECT_TRUE(Matches(FromBig(a) % FromBig(normalised), a % normalised));
    });
}

TEST(LargeIntegerOracle, DivisionByQuotientMultiplesIsExact)
{
    // u = q * v + r with chosen q and r: quotient and remainder come back.
    Operands operands(6);
    for (int vWords = 1; vWords <= WORDS; ++vWords)
    {
        for (int sample = 0; sample < 20; ++sample)
        {
            const cpp_int v = operands.WithWords(vWords);
            // v is below 2^(msb + 1) and q is cut to at most spare bits, which keeps q * v + r
            // below 2^447. With msb = 31, spare is 415 and the shift 33. For a v that fills all
            // 448 bits spare would be -1; max() turns that into a shift by 448, so q is 0 and u is
            // just r.
            const int spare = 448 - static_cast<int>(boost::multiprecision::msb(v)) - 2;
            const cpp_int q = operands.AnyValue() >> (448 - std::max(spare, 0));
            // Reducing modulo v keeps r below v, which makes q and r the only correct answer for
            // u.
            const cpp_int r = (operands.AnyValue() % v);
            const cpp_int u = q * v + r;
            ASSERT_LT(u, Limit());
            SCOPED_TRACE("u=" + u.str() + " v=" + v.str());
            EXPECT_TRUE(Matches(FromBig(u) / FromBig(v), q));
            EXPECT_TRUE(Matches(FromBig(u) % FromBig(v), r));
        }
    }
}

TEST(LargeIntegerOracle, KnuthDivisionAddsBackWhenTheEstimateIsOneTooLarge)
{
    // u = Q * (v - vLow), vLow being small words below the divisor's top two:
    // the top words of u divided by the top words of v estimate Q, but the
    // true quotient is Q - 1, which only the add-back step finds.
    Operands operands(7);
    int adversarial = 0;
    // n starts at 3 because vLow needs a word below the top two. It stops at WORDS - 1 because
    // multiplying by the one-word q can add a word to u.
    for (int n = 3; n <= WORDS - 1; ++n)
    {
        for (int sample = 0; sample < 40; ++sample)
        {
            cpp_int v = operands.WithWords(n);
            if (sample % 2 == 0)
            {
                v |= cpp_int(1) << (32 * n - 1);   // no normalisation shift
            }
            const cpp_int low = cpp_int(1) << (32 * (n - 2));
            const cpp_int vLow = 1 + operands.Between(0, 1000);
            // The remainder by low is everything in the lowest n - 2 words; removing it clears
            // them before vLow is put in. As a result top, computed next, ends in n - 2 zero
            // words.
            v = v - (v % low) + vLow;
            const cpp_int top = v - vLow;
            // The modulus and the offset keep q between 2 and 0xFFFFFFFE, so it stays a single
            // word and q - 1 is never zero.
            const cpp_int q = 2 + operands.Word() % 0xFFFFFFFDu;
            const cpp_int u = q * top;
            // u equals (q - 1) * v + (v - q * vLow), so the quotient is q - 1 as long as q * vLow
            // does not exceed v. In small numbers: v = 103, vLow = 3 and q = 5 give u = 500, and
            // 500 / 103 is 4 with remainder 88, which is 103 - 15.
            if (u / v != q - 1)
            {
                continue;   // vLow too large for this Q: not an add-back case
            }
            ++adversarial;
            SCOPED_TRACE("u=" + u.str() + " v=" + v.str());
            EXPECT_TRUE(Matches(FromBig(u) / FromBig(v), q - 1));
            EXPECT_TRUE(Matches(FromBig(u) % FromBig(v), u % v));
        }
    }
    // Skipped samples report nothing, so this count proves that the loop really exercised the
    // case. The loop offers 40 samples per divisor length.
    EXPECT_GT(adversarial, 300);

    // The classic vectors of this case, in base 2^32.
    struct Case
    {
        std::vector<unsigned int> u, v;
    };
    // Words are listed from the least significant up. In the second row the top words suggest
    // 0x80000000 / 0x20000000 = 4, but 4 * v ends in 4 while u ends in 3, so the quotient is 3 and
    // the remainder is 0x20000000 followed by two zero words.
    const Case cases[] = {
        {{0x00000000u, 0x00000000u, 0x80000000u, 0x7FFFFFFFu}, {0x00000001u, 0x00000000u, 0x80000000u}},
        {{0x00000003u, 0x00000000u, 0x80000000u}, {0x00000001u, 0x00000000u, 0x20000000u}},
        {{0x00000003u, 0x00000000u, 0x00008000u}, {0x00000001u, 0x00000000u, 0x00002000u}},
        {{0x00000000u, 0x00000000u, 0x00008000u, 0x00007FFFu}, {0x00000001u, 0x00000000u, 0x00008000u}},
        {{0x00000000u, 0xFFFFFFFEu, 0x00000000u, 0x00008000u}, {0x0000FFFFu, 0x00000000u, 0x00008000u}},
    };
    for (const Case& c : cases)
    {
        const LargeInteger u(c.u.data(), static_cast<unsigned short>(c.u.size()));
        const LargeInteger v(c.v.data(), static_cast<unsigned short>(c.v.size()));
        EXPECT_TRUE(Matches(u / v, ToBig(u) / ToBig(v)));
        EXPECT_TRUE(Matches(u % v, ToBig(u) % ToBig(v)));

        // The kernel directly: quotient m - n + 1 words, remainder n words.
        unsigned int quotient[WORDS] = {};
        unsigned int remainder[WORDS] = {};
        const int m = static_cast<int>(c.u.size());
        const int n = static_cast<int>(c.v.size());
        LK::KnuthsDivision(quotient, remainder, u.GetWords(), v.GetWords(), m, n);
        // The quotient is read at its full fixed length, whose top word may be zero, so the
        // numbers are compared through ToBig. In the first row m = 4 and n = 3 give two quotient
        // words, although the value needs only one.
        EXPECT_EQ(ToBig(LargeInteger(quotient, static_cast<unsigned short>(m - n + 1))), ToBig(u) / ToBig(v));
        EXPECT_EQ(ToBig(LargeInteger(remainder, static_cast<unsigned short>(n))), ToBig(u) % ToBig(v));
    }
}

// A result that held a longer value keeps no word of it above the difference.
TEST(LargeIntegerOracle, SubtractIntoAResultThatHeldWords)
{
    const unsigned int a[WORDS] = {5, 7, 0};
    const unsigned int b[WORDS] = {4, 7, 0};
    // With one word this is 5 - 4. With two, the equal top words 7 cancel, so the count has to
    // shrink from 2 to 1.
    for (unsigned short aCount : {1, 2})
    {
        unsigned int result[WORDS];
        // The filler makes any word that Subtract leaves alone visible, and count starts at WORDS
        // to match a result that was full before the call.
        std::fill(std::begin(result), std::end(result), 0xDEADBEEFu);
        unsigned short count = WORDS;
        LK::Subtract(result, count, a, aCount, b, aCount);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(result[0], 1u);
        for (int i = 1; i < WORDS; ++i)
        {
            EXPECT_EQ(result[i], 0u) << "word " << i << " of a " << aCount << "-word difference";
        }
    }
}

TEST(LargeIntegerOracle, KnuthDivisionRefusesMalformedLengths)
{
    const unsigned int u[WORDS] = {5, 6, 7};
    const unsigned int v[WORDS] = {1, 0, 0};
    unsigned int quotient[WORDS] = {};
    // The pairs are dividend and divisor lengths: an empty divisor, a dividend shorter than its
    // divisor, and a three-word divisor whose top word is zero.
    for (const auto& lengths : {std::make_pair(3, 0), std::make_pair(1, 2), std::make_pair(3, 3)})
    {
        SCOPED_TRACE(std::to_string(lengths.first) + "/" + std::to_string(lengths.second));
        try
        {
            LK::KnuthsDivision(quotient, nullptr, u, v, lengths.first, lengths.second);
            ADD_FAILURE() << "not refused";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_EQ("InvalidArgument", Text(e.GetMessageKeyOrText()));
        }
    }
    // Lengths beyond the word capacity end the process instead of raising, so these calls run in a
    // death test's child process, and the text is matched against its error output. In the second
    // call the dividend is also shorter than the divisor, so the capacity check has to come first.
    EXPECT_DEATH(LK::KnuthsDivision(quotient, nullptr, u, v, 15, 2), "Invalid dividend length: 15");
    EXPECT_DEATH(LK::KnuthsDivision(quotient, nullptr, u, v, 3, 15), "Invalid divisor length: 15");
}

TEST(LargeIntegerOracle, CompareOrdersLikeTheOracle)
{
    ForEveryWordCountPair(8, [](const cpp_int& a, const cpp_int& b) {
        const LargeInteger x = FromBig(a);
        const LargeInteger y = FromBig(b);
        // Compare is held to exactly -1, 0 or 1, not merely to the right sign.
        const int expected = (a < b) ? -1 : ((a > b) ? 1 : 0);
        EXPECT_EQ(expected, x.Compare(y)) << Describe(a, b);
        EXPECT_EQ(a < b, x < y);
        EXPECT_EQ(a > b, x > y);
        EXPECT_EQ(a == b, x == y);
        EXPECT_EQ(0, x.Compare(FromBig(a)));
        // Values that differ in the lowest word only.
        if (a > 0)
        {
            // If the lowest word of a is zero, the borrow travels upwards: 2^32 against 2^32 - 1
            // compares a two-word value with a one-word value.
            EXPECT_EQ(1, x.Compare(FromBig(a - 1)));
        }
    });
}

TEST(LargeIntegerOracle, DigitCountAtEveryPowerOfTen)
{
    // 10^134 is the largest power of ten below 2^448, so the loop covers every place where the
    // digit count changes. For k = 1 it checks 9 and 10.
    for (int k = 1; k <= 134; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(k, FromBig(Pow(10, k) - 1).DigitCount());
        EXPECT_EQ(k + 1, FromBig(Pow(10, k)).DigitCount());
    }
    Operands operands(9);
    for (int sample = 0; sample < 2000; ++sample)
    {
        const cpp_int value = operands.AnyValue();
        EXPECT_EQ(value.str().size(), FromBig(value).DigitCount()) << value;
    }
    // Bit length alone does not settle the digit count: 512 and 1023 both have ten bits but three
    // and four digits. These all-ones values are the largest of each bit length.
    for (int bits = 1; bits <= 448; ++bits)
    {
        const cpp_int value = (cpp_int(1) << bits) - 1;
        EXPECT_EQ(value.str().size(), FromBig(value).DigitCount()) << bits;
    }
}

TEST(LargeIntegerOracle, ScaleByPow10MatchesProductOrQuotientAndRemainder)
{
    Operands operands(10);
    for (int sample = 0; sample < 3000; ++sample)
    {
        const cpp_int value = operands.AnyValue() >> operands.Between(0, 440);
        // The range goes past the 135 digits a value can have, so some negative exponents remove
        // every digit and some positive ones overflow.
        const int exponent = operands.Between(-150, 150);
        SCOPED_TRACE(value.str() + " e=" + std::to_string(exponent));
        LargeInteger scaled = FromBig(value);
        LargeInteger remainder;
        const bool overflow = scaled.ScaleByPow10(exponent, &remainder);
        if (exponent >= 0)
        {
            const cpp_int expected = value * Pow(10, exponent);
            EXPECT_EQ(expected >= Limit(), overflow);
            if (!overflow)
            {
                EXPECT_TRUE(Matches(scaled, expected));
            }
            // The remainder must be zero for every non-negative exponent, even when the call
            // reports overflow; the scaled value itself is not checked in that case.
            EXPECT_TRUE(Matches(remainder, 0));
        }
        else
        {
            EXPECT_FALSE(overflow);
            // Scaling down truncates: 12345 with exponent -2 gives 123 and remainder 45. If the
            // power of ten exceeds the value, the quotient is 0 and the remainder is the whole
            // value.
            EXPECT_TRUE(Matches(scaled, value / Pow(10, -exponent)));
            EXPECT_TRUE(Matches(remainder, value % Pow(10, -exponent)));
            LargeInteger withoutRemainder = FromBig(value);
            EXPECT_FALSE(withoutRemainder.ScaleByPow10(exponent, nullptr));
            EXPECT_TRUE(withoutRemainder == scaled);
        }
    }
}

TEST(LargeIntegerOracle, ScaleByPow10AndRoundRoundsHalfUpOnTheFirstRemovedDigit)
{
    Operands operands(11);
    for (int sample = 0; sample < 3000; ++sample)
    {
        const cpp_int value = operands.AnyValue();
        const int digits = operands.Between(1, 140);
        SCOPED_TRACE(value.str() + " e=-" + std::to_string(digits));
        // Dividing by one power less keeps the first removed digit as the last digit of truncated.
        // With two digits removed, 1249 gives 124 and rounds to 12, while 1250 gives 125 and
        // rounds to 13. Later digits have no influence.
        const cpp_int truncated = value / Pow(10, digits - 1);
        const cpp_int expected = truncated / 10 + ((truncated % 10 >= 5) ? 1 : 0);
        LargeInteger rounded = FromBig(value);
        EXPECT_FALSE(rounded.ScaleByPow10AndRound(-digits));
        EXPECT_TRUE(Matches(rounded, expected));
    }
}

TEST(LargeIntegerOracle, TextRoundTripsAndMatchesTheOracle)
{
    Operands operands(12);
    char buffer[300];
    for (int sample = 0; sample < 5000; ++sample)
    {
        const cpp_int value = operands.AnyValue() >> operands.Between(0, 447);
        const std::string digits = value.str();
        const int fraction = operands.Between(-2, 150);
        SCOPED_TRACE(digits + " frac=" + std::to_string(fraction));

        std::string expected = digits;
        // Zero prints as a plain "0" whatever the fraction, and a fraction of zero or less adds no
        // point. Otherwise "123" becomes "1.23" for 2, ".123" for 3 and ".00123" for 5, with no
        // zero before the point.
        if ((value != 0) && (fraction > 0))
        {
            if (static_cast<int>(digits.size()) > fraction)
            {
                expected.insert(digits.size() - fraction, ".");
            }
            else
            {
                expected = "." + std::string(fraction - digits.size(), '0') + digits;
            }
        }
        const LargeInteger original = FromBig(value);
        // The buffer is filled with a non-zero character so that the string below ends correctly
        // only if ToString writes the terminator itself. The returned length does not include it.
        std::memset(buffer, 'x', sizeof(buffer));
        const int length = original.ToString(buffer, fraction);
        EXPECT_EQ(expected, std::string(buffer));
        EXPECT_EQ(static_cast<int>(expected.size()), length);

        // The target starts with a value, so FromString has to replace it rather than add to it.
        // Leading zeros pad the text to at most 135 characters and must not change the result.
        LargeInteger parsed(0xDEADBEEFu);
        const std::string padded = std::string(operands.Between(0, 135 - static_cast<int>(digits.size())), '0') + digits;
        parsed.FromString(padded.data(), static_cast<int>(padded.size()));
        EXPECT_TRUE(Matches(parsed, value));
    }
}

namespace {

// The value is significand * 2^(exponent - 23) for normal results. Exponent -127 marks zero and
// subnormal results, whose significand is below 2^23 and counts units of 2^-149.
struct FloatParts
{
    unsigned int significand;
    int exponent;
};

// Correct rounding (to nearest, ties to even) of in_value * 10^in_scale to
// single precision, in the form GetTop24Bits answers.
FloatParts RoundToFloat(const cpp_int& in_value, int in_scale)
{
    if (0 == in_value)
    {
        return {0, -127};
    }
    const cpp_int numerator = in_value * Pow(10, std::max(in_scale, 0));
    const cpp_int denominator = Pow(10, std::max(-in_scale, 0));
    // The difference of the top bit indexes is the binary exponent or one too many. For 9/10 both
    // indexes are 3, giving 0, but 9 < 10, so the step below corrects it to -1.
    int exponent = static_cast<int>(boost::multiprecision::msb(numerator)) -
        static_cast<int>(boost::multiprecision::msb(denominator));
    // numerator / denominator < 2^exponent means one less.
    if ((exponent >= 0 ? numerator < (denominator << exponent) : (numerator << -exponent) < denominator))
    {
        --exponent;
    }
    // This is the power of two of the last bit kept. The clamp stops it at -149, so tiny values
    // lose significand bits instead of getting smaller exponents.
    const int unit = std::max(exponent, -126) - 23;
    cpp_int n = numerator;
    cpp_int d = denominator;
    if (unit >= 0)
    {
        d <<= unit;
    }
    else
    {
        n <<= -unit;
    }
    cpp_int q = n / d;
    // Doubling the remainder compares it with half the divisor without leaving whole numbers. On
    // an exact tie only an odd q goes up.
    const cpp_int twiceRest = 2 * (n % d);
    if (twiceRest > d || (twiceRest == d && (q & 1) != 0))
    {
        ++q;
    }
    unsigned int significand = static_cast<unsigned int>(q);
    // A subnormal that rounds up to 2^23 has become the smallest normal number and therefore takes
    // exponent -126.
    if (exponent < -126)
    {
        return {significand, (significand == (1u << 23)) ? -126 : -127};
    }
    // Rounding can carry into a 25th bit: 33554431 is a tie between 16777215 and 16777216 units of
    // 2, goes to the even one, and is returned as 2^23 with exponent 25.
    if (significand == (1u << 24))
    {
        return {1u << 23, exponent + 1};
    }
    return {significand, exponent};
}

// How a caller assembles the single-precision value from the two parts.
float Assemble(unsigned int in_significand, int in_exponent)
{
    // The mask drops the leading bit, which the float format implies for normal numbers. Exponent
    // -127 becomes a stored field of 0, as zero and subnormals need.
    const unsigned int bits = (static_cast<unsigned int>(in_exponent + 127) << 23) | (in_significand & 0x7FFFFFu);
    float result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

} // namespace

TEST(LargeIntegerOracle, GetTop24BitsIsCorrectlyRounded)
{
    Operands operands(13);
    int compared = 0;
    for (int sample = 0; sample < 20000; ++sample)
    {
        const cpp_int value = operands.AnyValue() >> operands.Between(0, 440);
        const int scale = (sample % 4 == 0) ? 0 : operands.Between(-200, 200);
        SCOPED_TRACE(value.str() + "e" + std::to_string(scale));
        short exponent = 0;
        const unsigned int significand = FromBig(value).GetTop24Bits(scale, exponent);
        const FloatParts expected = RoundToFloat(value, scale);
        ASSERT_EQ(expected.significand, significand);
        ASSERT_EQ(expected.exponent, exponent);

        // Within single precision, the assembled value equals the C library's
        // correctly rounded parse of the same decimal.
        if ((exponent <= 127) && (0 != value))
        {
            // Exponents above 127 were already compared as parts, but they have no finite float
            // encoding, so they skip this second check.
            const std::string text = value.str() + "e" + std::to_string(scale);
            EXPECT_EQ(std::strtof(text.c_str(), nullptr), Assemble(significand, exponent));
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(LargeIntegerOracle, GetTop24BitsBreaksExactTiesToEven)
{
    // (2^24 + 1) and (2^24 + 3) are halfway between two floats; so are they
    // after scaling by 10^k and back.
    for (int k = 0; k <= 100; ++k)
    {
        SCOPED_TRACE(k);
        // 16777217 goes down to 16777216 and 16777219 up to 16777220, so ties are seen in both
        // directions. 33554435 lies three quarters of the way between its neighbours and simply
        // rounds to the nearer one, 33554436.
        for (const unsigned int odd : {16777217u, 16777219u, 33554435u})
        {
            const cpp_int value = cpp_int(odd) * Pow(10, k);
            short exponent = 0;
            const unsigned int significand = FromBig(value).GetTop24Bits(-k, exponent);
            // The factor 10^k and the scale -k cancel, so the reference rounds the bare odd
            // number; any error from scaling would show as a broken tie.
            const FloatParts expected = RoundToFloat(cpp_int(odd), 0);
            EXPECT_EQ(expected.significand, significand);
            EXPECT_EQ(expected.exponent, exponent);
            EXPECT_EQ(static_cast<float>(odd), Assemble(significand, exponent));
        }
    }
}

TEST(LargeIntegerOracle, SetValueScaleByPow2IsExactInTheMiddleRange)
{
    Operands operands(14);
    for (int sample = 0; sample < 3000; ++sample)
    {
        const unsigned long long mantissa =
            ((static_cast<unsigned long long>(operands.Word()) << 32) | operands.Word()) >> operands.Between(0, 63);
        // Both ends just fit for a 64-bit mantissa: shifted by 383 it takes 447 bits, and
        // multiplied by 5^165 it stays below 2^448.
        const short pow2 = static_cast<short>(operands.Between(-165, 383));
        SCOPED_TRACE(std::to_string(mantissa) + " * 2^" + std::to_string(pow2));
        LargeInteger value;
        const short exponent = value.SetValueScaleByPow2(mantissa, pow2);
        ASSERT_TRUE(WellFormed(value));
        if (0 == mantissa)
        {
            EXPECT_TRUE(Matches(value, 0));
        }
        else if (pow2 >= 0)
        {
            EXPECT_EQ(0, exponent);
            EXPECT_TRUE(Matches(value, cpp_int(mantissa) << pow2));
        }
        else
        {
            // A negative power of two is turned into a power of ten: 3 * 2^-2 equals 3 * 5^2 *
            // 10^-2, so the value is 75 and the exponent -2.
            EXPECT_EQ(pow2, exponent);
            EXPECT_TRUE(Matches(value, cpp_int(mantissa) * Pow(5, -pow2)));
        }
    }
}

TEST(LargeIntegerOracle, SetValueScaleByPow2StaysCloseBeyondTheExactRange)
{
    Operands operands(15);
    for (int sample = 0; sample < 2000; ++sample)
    {
        const unsigned long long mantissa = (static_cast<unsigned long long>(operands.Word() | 1u) << 32) | operands.Word();
        // The ends of the exponent's range first.
        const int magnitude = (sample < 2) ? 32767 : operands.Between(384, 4000);
        // Samples 0 and 1 use 32767 and -32767. Sample 2 uses SHRT_MIN, whose magnitude does not
        // fit in a short, so negating it in that type would go wrong.
        const short pow2 = (sample == 2) ? SHRT_MIN : static_cast<short>((sample % 2 == 0) ? magnitude : -magnitude);
        SCOPED_TRACE(std::to_string(mantissa) + " * 2^" + std::to_string(pow2));
        LargeInteger value;
        const int exponent = value.SetValueScaleByPow2(mantissa, pow2);
        ASSERT_TRUE(WellFormed(value));
        // Compare value * 10^exponent with mantissa * 2^pow2 as integers.
        cpp_int left = ToBig(value);
        // Negative powers move to the other side as positive ones, so both sides stay whole. With
        // exponent -3 and pow2 -5, left becomes value * 2^5 and right becomes mantissa * 10^3.
        cpp_int right = mantissa;
        (exponent >= 0 ? left : right) *= Pow(10, std::abs(exponent));
        (pow2 >= 0 ? right : left) <<= std::abs(pow2);
        // Every step keeps 19 digits: the relative error stays far below 1e-16.
        const cpp_int difference = (left > right) ? cpp_int(left - right) : cpp_int(right - left);
        EXPECT_LT(difference * Pow(10, 16), right);
    }
}

TEST(LargeIntegerOracle, SqlNumericStructRoundTrips)
{
    Operands operands(16);
    for (int sample = 0; sample < 3000; ++sample)
    {
        const cpp_int value = operands.AnyValue() >> operands.Between(0, 447);
        SCOPED_TRACE(value.str());
        SQL_NUMERIC_STRUCT numeric;
        // The fill pattern shows whether val was written at all, which the overflow branch below
        // relies on.
        std::memset(&numeric, 0xAB, sizeof(numeric));
        bool overflow = false;
        FromBig(value).GetAsSqlStructArr(numeric.val, numeric.precision, overflow);
        if (value >= (cpp_int(1) << 128))
        {
            EXPECT_TRUE(overflow);
            EXPECT_EQ(0xAB, numeric.val[0]);   // not written
            continue;
        }
        // Values from 10^38 up to 2^128 still fit the 16 bytes but have 39 digits: overflow is
        // reported, yet precision and bytes are filled in and checked below.
        EXPECT_EQ(value >= Pow(10, 38), overflow);
        EXPECT_EQ(static_cast<int>(value.str().size()), numeric.precision);
        // Back from the little-endian bytes.
        unsigned int words[WORDS] = {};
        for (int i = 0; i < SQL_MAX_NUMERIC_LEN; ++i)
        {
            // Byte i belongs to word i / 4 at bit 8 * (i % 4); byte 5, for example, fills bits 8
            // to 15 of word 1.
            words[i / 4] |= static_cast<unsigned int>(numeric.val[i]) << (8 * (i % 4));
        }
        unsigned short count = 4;
        // Leading zero words are trimmed before the value is rebuilt; for zero the count goes down
        // to 0.
        while (count > 0 && 0 == words[count - 1])
        {
            --count;
        }
        EXPECT_TRUE(Matches(LargeInteger(words, count), value));
    }
}
