// LargeInteger: construction, narrowing, text, scaling and their limits.

#include "large_integer_testing.h"

#include <algorithm>
#include <climits>
#include <tuple>
#include <cstring>

using namespace LargeIntegerTesting;

namespace {

// The length is passed explicitly, so a zero byte inside the text reaches FromString as a
// character instead of ending the text. Errors pass through to the caller, which lets RaisesKey
// look at them.
LargeInteger Parse(const std::string& in_text)
{
    LargeInteger value;
    value.FromString(in_text.data(), static_cast<int>(in_text.size()));
    return value;
}

// ToString must end the text with a zero byte and return the length without it; both are checked
// on each call. The longest text printed here has 137 characters, a point, a zero and 135 digits,
// so the buffer has room to spare.
std::string Print(const LargeInteger& in_value, int in_fracDigitCount)
{
    char buffer[300];
    const int length = in_value.ToString(buffer, in_fracDigitCount);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(length));
    return std::string(buffer);
}

// A short name for the oracle conversion; in_value must be from 0 to MAX_VALUE.
LargeInteger Big(const cpp_int& in_value)
{
    return FromBig(in_value);
}

// The largest value that fits: 448 one bits, 14 full words, 135 decimal digits starting with 7.
const cpp_int MAX_VALUE = (cpp_int(1) << 448) - 1;

} // namespace

TEST(LargeInteger, ConstructsFromNativeMagnitudes)
{
    EXPECT_TRUE(Matches(LargeInteger(), 0));
    EXPECT_TRUE(Matches(LargeInteger(static_cast<unsigned char>(200)), 200));
    EXPECT_TRUE(Matches(LargeInteger(static_cast<unsigned short>(0)), 0));
    EXPECT_TRUE(Matches(LargeInteger(0xFFFFFFFFu), 0xFFFFFFFFu));
    EXPECT_TRUE(Matches(LargeInteger(0x100000000ull), cpp_int(0x100000000ull)));
    EXPECT_TRUE(Matches(LargeInteger(0ull), 0));

    LargeInteger value;
    // The class holds a magnitude without a sign, so INT_MIN becomes 2147483648. That number does
    // not fit an int, so the magnitude cannot be taken by negating as int.
    value = INT_MIN;
    EXPECT_TRUE(Matches(value, cpp_int(2147483648u)));
    value = LLONG_MIN;
    EXPECT_TRUE(Matches(value, cpp_int(1) << 63));
    value = -5LL;
    EXPECT_TRUE(Matches(value, 5));
    // The source was 64 bits wide, yet the magnitude 5 must be stored as one word, not as two with
    // a zero on top.
    EXPECT_EQ(1, value.GetWordCount());
    value = 0xFFFFFFFFFFFFFFFFull;
    EXPECT_EQ(2, value.GetWordCount());
    value.Clear();
    // Matches also looks at the words above the count, so the two words of the previous value must
    // have been zeroed, not just left out of the count.
    EXPECT_TRUE(Matches(value, 0));
}

TEST(LargeInteger, WordArrayConstructorCopiesAndAbortsBeyondCapacity)
{
    // Word 0 is the least significant: {1, 2, 3} means 3 * 2^64 + 2 * 2^32 + 1. The array has one
    // word more than the capacity, so that the count passed below is true of the array and only
    // the capacity is exceeded.
    const unsigned int words[WORDS + 1] = {1, 2, 3};
    EXPECT_TRUE(Matches(LargeInteger(words, 3), (cpp_int(3) << 64) + (cpp_int(2) << 32) + 1));
    // The count is checked by an assertion that ends the process, not by an exception, so the call
    // has to run in a death test's child process.
    EXPECT_DEATH(LargeInteger(words, WORDS + 1), "Assertion Failed: in_wordCount <= WORD_ARRAY_SIZE");
}

TEST(LargeInteger, ComparesWithNegativeAndSmallIntegers)
{
    // Zero is above every negative integer, so the sign of the right side has to be looked at
    // before its magnitude.
    EXPECT_TRUE(LargeInteger() > -1);
    EXPECT_FALSE(LargeInteger() > 0);
    EXPECT_TRUE(LargeInteger(5u) > 4);
    EXPECT_FALSE(LargeInteger(5u) > 5);
    // The low word of 2^32 is zero; comparing just that word with INT_MAX would give the wrong
    // answer.
    EXPECT_TRUE(Big(cpp_int(1) << 32) > INT_MAX);
    // The word count decides before the words do: the top word of the right side is 1, far below
    // 0xFFFFFFFF, but it has two words against one.
    EXPECT_EQ(-1, LargeInteger(0xFFFFFFFFu).Compare(LargeInteger(0x100000000ull)));
    EXPECT_EQ(0, LargeInteger(7u).Compare(LargeInteger(7ull)));
}

TEST(LargeInteger, DigitCountAtTheLimits)
{
    // Zero counts as one digit. The pairs sit on both sides of a power of ten or of a word
    // boundary: 4294967295 and 4294967296 differ in word count but both have 10 digits, while
    // 10^19 - 1 and 10^19 both take two words but have 19 and 20 digits.
    const std::pair<cpp_int, int> cases[] = {
        {0, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3},
        {4294967295u, 10}, {cpp_int(4294967296u), 10},
        {Pow(10, 19) - 1, 19}, {Pow(10, 19), 20}, {Pow(10, 134), 135}, {MAX_VALUE, 135},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, Big(c.first).DigitCount()) << c.first;
    }
}

TEST(LargeInteger, SignedGettersAtTheirLimits)
{
    // The sign is a separate argument of the getters, because the value itself holds just the
    // magnitude.
    struct Case
    {
        cpp_int magnitude;
        bool negative;
        long long expected;   // the answer, 0 with overflow
        bool overflow;
    };
    // Answers are widened to long long so that one check serves all four getter widths.
    const auto check = [](const Case& c, long long in_answer, bool in_overflow, const char* in_getter) {
        EXPECT_EQ(c.overflow, in_overflow) << in_getter << " " << c.magnitude << (c.negative ? " negative" : "");
        EXPECT_EQ(c.expected, in_answer) << in_getter << " " << c.magnitude << (c.negative ? " negative" : "");
    };
    // The low word of 2^32 is zero. A getter that read that word alone would answer 0 without
    // reporting overflow.
    const cpp_int twoWords = cpp_int(1) << 32;
    // The negative range reaches one further than the positive one: 128 overflows as a positive
    // number but is -128 as a negative one, and 129 fits neither way. Zero with the negative flag
    // is plain 0.
    for (const Case& c : std::vector<Case>{{127, false, 127, false}, {128, false, 0, true}, {128, true, -128, false},
                                           {129, true, 0, true}, {twoWords, false, 0, true}, {0, true, 0, false}})
    {
        bool overflow = false;
        const long long answer = Big(c.magnitude).GetInt8(c.negative, overflow);
        check(c, answer, overflow, "GetInt8");
    }
    for (const Case& c : std::vector<Case>{{32767, false, 32767, false}, {32768, false, 0, true},
                                           {32768, true, -32768, false}, {32769, true, 0, true}})
    {
        bool overflow = false;
        const long long answer = Big(c.magnitude).GetInt16(c.negative, overflow);
        check(c, answer, overflow, "GetInt16");
    }
    // Here 2147483648 is INT_MIN when negative and an overflow when positive, so the getter has to
    // compare the magnitude with a limit that depends on the sign.
    for (const Case& c : std::vector<Case>{{INT_MAX, false, INT_MAX, false}, {cpp_int(2147483648u), false, 0, true},
                                           {cpp_int(2147483648u), true, INT_MIN, false},
                                           {cpp_int(2147483649u), true, 0, true}, {twoWords, true, 0, true}})
    {
        bool overflow = false;
        const long long answer = Big(c.magnitude).GetInt32(c.negative, overflow);
        check(c, answer, overflow, "GetInt32");
    }
    const cpp_int two63 = cpp_int(1) << 63;
    // 2^64 takes three words with the lower two zero, so the word count has to be checked as well
    // as the low 64 bits. 12345 is an ordinary value far from the limits, taken as negative.
    for (const Case& c : std::vector<Case>{{two63 - 1, false, LLONG_MAX, false}, {two63, false, 0, true},
                                           {two63, true, LLONG_MIN, false}, {two63 + 1, true, 0, true},
                                           {cpp_int(1) << 64, false, 0, true}, {cpp_int(1) << 64, true, 0, true},
                                           {12345, true, -12345, false}})
    {
        bool overflow = false;
        const long long answer = Big(c.magnitude).GetInt64(c.negative, overflow);
        check(c, answer, overflow, "GetInt64");
    }
}

TEST(LargeInteger, UnsignedGettersTruncateOnOverflow)
{
    bool overflow = false;
    // Unlike the signed getters, which answer 0 on overflow, these return the low bits: 300 = 256
    // + 44 gives 44.
    EXPECT_EQ(44, LargeInteger(300u).GetUInt8(overflow));
    EXPECT_TRUE(overflow);
    // The flag is still true from the call before, so the getter has to write false and not merely
    // leave it alone.
    EXPECT_EQ(255, LargeInteger(255u).GetUInt8(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(65535, LargeInteger(65535u).GetUInt16(overflow));
    EXPECT_FALSE(overflow);
    // The value has bits above 16 in its low word and a second word as well; the answer is still
    // the low 16 bits of 0x12345, which are 0x2345.
    EXPECT_EQ(0x2345, Big((cpp_int(1) << 32) + 0x12345).GetUInt16(overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(0xFFFFFFFFu, LargeInteger(0xFFFFFFFFu).GetUInt32(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(7u, Big((cpp_int(1) << 32) + 7).GetUInt32(overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, Big((cpp_int(1) << 64) - 1).GetUInt64(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(9ull, Big((cpp_int(1) << 64) + 9).GetUInt64(overflow));
    EXPECT_TRUE(overflow);
}

TEST(LargeInteger, SqlNumericStructLimits)
{
    unsigned char val[16];
    unsigned char precision = 0;
    // Starts as true, so the first call must clear it.
    bool overflow = true;

    // The largest number of 38 digits. The bytes are stored lowest first: val[0] is the last byte
    // of the hex number and val[15] the first.
    Big(Pow(10, 38) - 1).GetAsSqlStructArr(val, precision, overflow);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(38, precision);
    // 10^38 - 1 is 0x4B3B4CA85A86C47A098A223FFFFFFFFF.
    EXPECT_EQ(0xFF, val[0]);
    EXPECT_EQ(0x4B, val[15]);

    // 10^38 still fits 16 bytes, so it is written out with its precision of 39, but the digit
    // count is above 38 and is reported as overflow. Its low byte 0x00 replaces the 0xFF of the
    // previous call, which shows that the bytes were written.
    Big(Pow(10, 38)).GetAsSqlStructArr(val, precision, overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(39, precision);
    EXPECT_EQ(0x00, val[0]);

    // 2^128 needs a fifth word and cannot be put into 16 bytes. The markers 0x5A and 77 show that
    // this kind of overflow leaves both outputs untouched.
    std::memset(val, 0x5A, sizeof(val));
    precision = 77;
    Big(cpp_int(1) << 128).GetAsSqlStructArr(val, precision, overflow);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(77, precision);
    EXPECT_EQ(0x5A, val[0]);

    // The buffer still holds the 0x5A markers and the flag is still true, so zero must overwrite
    // all 16 bytes and clear the flag.
    LargeInteger().GetAsSqlStructArr(val, precision, overflow);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(1, precision);
    for (unsigned char byte : val)
    {
        EXPECT_EQ(0, byte);
    }
}

TEST(LargeInteger, ValidateRejectsACountBeyondCapacity)
{
    EXPECT_NO_THROW(Big(MAX_VALUE).Validate());
    // A value as raw storage would hold it, with a corrupt count.
    unsigned char raw[sizeof(LargeInteger)] = {};
    // One more than the 14 words of capacity. The constructor asserts on such a count, so the
    // value has to be put together from bytes.
    const unsigned short badCount = 15;
    // Relies on the layout of LargeInteger: the words come first and the 16-bit count directly
    // after them. A change of the member order or types must be followed here.
    std::memcpy(raw + WORDS * sizeof(unsigned int), &badCount, sizeof(badCount));
    LargeInteger corrupt;
    std::memcpy(static_cast<void*>(&corrupt), raw, sizeof(raw));
    EXPECT_TRUE(RaisesKey([&] { corrupt.Validate(); }, "InvalidNumeric", ""));
}

TEST(LargeInteger, FromStringAcceptsDigitsAndLeadingZeros)
{
    // Leading zeros do not count towards the size: 200 zeros and "42" are 202 characters, more
    // than the 135 digits of the largest value, and still give 42. Texts of 134 digits fit
    // whatever the digits are; at 135 digits it depends on the value.
    const std::pair<std::string, cpp_int> cases[] = {
        {"0", 0},
        {"000000000", 0},
        {"0000000000000000000000000", 0},
        {"00000000000000000000001", 1},
        {"4294967295", cpp_int(4294967295u)},
        {"4294967296", cpp_int(1) << 32},
        {"18446744073709551616", cpp_int(1) << 64},
        {MAX_VALUE.str(), MAX_VALUE},
        {"1" + std::string(134, '0'), Pow(10, 134)},
        {std::string(134, '9'), Pow(10, 134) - 1},
        {std::string(200, '0') + "42", 42},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(Matches(Parse(c.first), c.second)) << c.first;
    }
    EXPECT_EQ(1, Parse("4294967295").GetWordCount());
    EXPECT_EQ(2, Parse("4294967296").GetWordCount());
    EXPECT_EQ(3, Parse("18446744073709551616").GetWordCount());
}

TEST(LargeInteger, FromStringRejectsNonDigitsEmptyTextAndOverflow)
{
    // The bad character comes first, in the middle, after a long run of zeros and at the very end.
    // In the last text it is '/', the character just before '0', following 134 good digits.
    for (const std::string& text : std::vector<std::string>{"12a", " 12", "-5", "+5", "1.5", "", "1e5", "12345678901234567x9",
                                   std::string(150, '0') + "-1", std::string(134, '1') + "/"})
    {
        EXPECT_TRUE(RaisesKey([&] { Parse(text); }, "InvalidArgumentParam", "FromString")) << '"' << text << '"';
    }
    // Overflow raises another key than bad text. 135 nines or eights have as many digits as the
    // largest value, which starts with 7, so the digit count cannot decide and the value must be
    // checked; 136 ones are too long for any value.
    for (const std::string& text : std::vector<std::string>{cpp_int(MAX_VALUE + 1).str(), std::string(135, '9'), std::string(135, '8'),
                                   std::string(136, '1'), "1" + std::string(300, '0')})
    {
        EXPECT_TRUE(RaisesKey([&] { Parse(text); }, "TDWNumericArithmeticError", "RadixTwoConversion")) << text;
    }
}

TEST(LargeInteger, FromStringFindsABadCharacterAtEveryPosition)
{
    const std::string digits = "12345678901234567890123456789012345678";
    // '/' and ':' are the direct neighbours of '0' and '9'. 0xB5 and 0xB0 are the digits '5' and
    // '0' with the top bit set, so a check that masks that bit or mishandles a negative char would
    // let them pass.
    for (const char bad : {'/', ':', ' ', '\0', 'a', '.', static_cast<char>(0xB5), static_cast<char>(0x30 + 0x80)})
    {
        // Trying each of the 38 positions also covers the first and last digit of any group in
        // which the digits may be read.
        for (size_t position = 0; position < digits.size(); ++position)
        {
            std::string text = digits;
            text[position] = bad;
            // The cast through unsigned char prints 0xB5 as 181; as a signed char it would show as
            // -75.
            EXPECT_TRUE(RaisesKey([&] { Parse(text); }, "InvalidArgumentParam", "FromString"))
                << "character " << static_cast<int>(static_cast<unsigned char>(bad)) << " at " << position;
        }
    }
}

TEST(LargeInteger, ToStringPlacesTheDecimalPoint)
{
    struct Case
    {
        // The digits of value with the point placed so that fraction digits follow it.
        cpp_int value;
        int fraction;
        std::string expected;
    };
    // No zero is written before the point: 12345 with 5 digits is ".12345", and with 6 it is
    // padded to ".012345". Zeros at the end are kept, as in "123.00". A count of 0 or -1 gives no
    // point, and the value zero prints as "0" even with 2 digits asked for.
    const Case cases[] = {
        {12345, 2, "123.45"},
        {12345, 5, ".12345"},
        {12345, 6, ".012345"},
        {5, 3, ".005"},
        {12300, 2, "123.00"},
        {1200, 2, "12.00"},
        {Pow(10, 9), 9, "1.000000000"},
        {Pow(10, 9), 10, ".1000000000"},
        {12345, -1, "12345"},
        {12345, 0, "12345"},
        {0, 2, "0"},
        {7, 9, ".000000007"},
        {7, 27, "." + std::string(26, '0') + "7"},
        {123456789, 27, "." + std::string(18, '0') + "123456789"},
        {Pow(10, 18) + 1, 3, "1000000000000000.001"},
        {MAX_VALUE, -1, MAX_VALUE.str()},
        {MAX_VALUE, 135, "." + MAX_VALUE.str()},
        {MAX_VALUE, 136, ".0" + MAX_VALUE.str()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, Print(Big(c.value), c.fraction)) << c.value << " / " << c.fraction;
    }
}

TEST(LargeInteger, ArithmeticAtWordBoundaries)
{
    // The carry runs through all 14 words and out of the top one, which raises an error instead of
    // wrapping to 0. MAX_VALUE - 1 plus 1 is the largest sum that fits.
    EXPECT_TRUE(RaisesKey([] { (void)(Big(MAX_VALUE) + LargeInteger(1u)); }, "TDWNumericArithmeticError", "Add"));
    EXPECT_TRUE(Matches(Big(MAX_VALUE - 1) + LargeInteger(1u), MAX_VALUE));
    EXPECT_TRUE(Matches(LargeInteger(0xFFFFFFFFu) + LargeInteger(1u), cpp_int(1) << 32));
    EXPECT_TRUE(Matches(LargeInteger() + Big(MAX_VALUE), MAX_VALUE));

    const cpp_int two32 = cpp_int(1) << 32;
    const cpp_int two64 = cpp_int(1) << 64;
    EXPECT_TRUE(Matches(Big(two32) - LargeInteger(1u), two32 - 1));
    // The borrow passes through two zero words and uses up the top one, so the count must drop
    // from 3 to 2. In the next case the low word 5 is less than 6 and starts the same chain.
    EXPECT_TRUE(Matches(Big(two64) - LargeInteger(1u), two64 - 1));
    EXPECT_TRUE(Matches(Big(two64 + 5) - LargeInteger(6u), two64 - 1));
    EXPECT_TRUE(Matches(Big(two64) - Big(two32), two64 - two32));
    EXPECT_TRUE(Matches(LargeInteger(5u) - LargeInteger(5u), 0));
    // A difference below zero cannot be stored without a sign, so it raises. The second case has
    // the larger word count on the right.
    EXPECT_TRUE(RaisesKey([] { (void)(LargeInteger(5u) - LargeInteger(6u)); }, "InvalidArgumentParam", "Subtract"));
    EXPECT_TRUE(RaisesKey([&] { (void)(LargeInteger(5u) - Big(two32)); }, "InvalidArgumentParam", "Subtract"));

    EXPECT_TRUE(Matches(LargeInteger(5u) * 3ull, 15));
    EXPECT_EQ(1, (LargeInteger(5u) * 3ull).GetWordCount());
    EXPECT_TRUE(Matches(Big(cpp_int(1) << 40) * 3ull, cpp_int(3) << 40));
    // 2^224 * 2^224 = 2^448 is one above the largest value.
    EXPECT_TRUE(RaisesKey([] { (void)(Big(cpp_int(1) << 224) * Big(cpp_int(1) << 224)); },
                          "TDWNumericArithmeticError", "Multiply"));
    // 2^223 has 7 words and 2^224 has 8, together one more than the capacity, yet the product
    // 2^447 fits in 14. Adding up the word counts is therefore not enough to reject a product.
    EXPECT_TRUE(Matches(Big(cpp_int(1) << 223) * Big(cpp_int(1) << 224), cpp_int(1) << 447));
    // The rows fit, their sum does not.
    EXPECT_TRUE(RaisesKey([] { (void)(Big((cpp_int(1) << 32) + 1) * Big((cpp_int(1) << 416) - 1)); },
                          "TDWNumericArithmeticError", "Add"));

    EXPECT_TRUE(Matches(LargeInteger(10u) / LargeInteger(5u), 2));
    EXPECT_TRUE(Matches(LargeInteger(10u) % LargeInteger(5u), 0));
    EXPECT_TRUE(Matches(LargeInteger(11u) % LargeInteger(5u), 1));
    EXPECT_TRUE(Matches(LargeInteger(7u) / LargeInteger(7u), 1));
    EXPECT_TRUE(Matches(LargeInteger(7u) % LargeInteger(7u), 0));
    // With a dividend smaller than the divisor the quotient is 0 and the remainder is the dividend
    // itself.
    EXPECT_TRUE(Matches(LargeInteger(3u) / LargeInteger(7u), 0));
    EXPECT_TRUE(Matches(LargeInteger(3u) % LargeInteger(7u), 3));
    // 2^64 is a multiple of 2^33, so just 7 is left and the result must shrink from three words to
    // one.
    EXPECT_TRUE(Matches(Big(two64 + 7) % Big(cpp_int(1) << 33), 7));
    EXPECT_TRUE(Matches(Big(two64) % Big(two32), 0));
    // A zero divisor raises for both operators, and the first parameter tells which one it was.
    EXPECT_TRUE(RaisesKey([] { (void)(LargeInteger(3u) / LargeInteger()); }, "InvalidArgumentParam", "Divide"));
    EXPECT_TRUE(RaisesKey([] { (void)(LargeInteger(3u) % LargeInteger()); }, "InvalidArgumentParam", "Modulus"));
}

TEST(LargeInteger, ScaleByPow10Examples)
{
    struct Case
    {
        cpp_int value;
        int exponent;
        cpp_int expected;
        cpp_int remainder;
    };
    // This is 2345000000006. Cut by 12 digits it leaves 2, and the remainder 345000000006 has
    // zeros inside that must survive.
    const cpp_int mixed = 2 * Pow(10, 12) + 345 * Pow(10, 9) + 6;
    // A negative exponent divides and truncates, and the digits cut off are the remainder: 12345
    // by -3 gives 12 and 345. Cutting more digits than there are leaves 0 and the whole value as
    // remainder. INT_MIN has no positive int counterpart, so the exponent cannot simply be negated
    // as int.
    const Case cases[] = {
        {12, 3, 12000, 0},
        {12345, -3, 12, 345},
        {mixed, -12, 2, 345 * Pow(10, 9) + 6},
        {12345, -20, 0, 12345},
        {1, 134, Pow(10, 134), 0},
        {0, 9, 0, 0},
        {0, 18, 0, 0},
        {0, -18, 0, 0},
        {MAX_VALUE, INT_MIN, 0, MAX_VALUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value.str() + " e=" + std::to_string(c.exponent));
        LargeInteger value = Big(c.value);
        LargeInteger remainder;
        // False means that the result fits; value is changed in place.
        EXPECT_FALSE(value.ScaleByPow10(c.exponent, &remainder));
        EXPECT_TRUE(Matches(value, c.expected));
        EXPECT_TRUE(Matches(remainder, c.remainder));
    }
    // 2^447 * 10 and 10^135 are both above the largest value. INT_MAX must be reported as overflow
    // too, with no power of that size representable. The remainder pointer is left out here, as it
    // may be.
    for (const auto& overflowing : {std::make_pair(cpp_int(1) << 447, 1), std::make_pair(cpp_int(1), 135),
                                    std::make_pair(cpp_int(1), INT_MAX)})
    {
        LargeInteger value = Big(overflowing.first);
        EXPECT_TRUE(value.ScaleByPow10(overflowing.second)) << overflowing.first << " e=" << overflowing.second;
    }
}

TEST(LargeInteger, ScaleByPow10AndRoundExamples)
{
    // 15 / 10 = 1.5 goes up to 2. 149 / 100 stays 1, because rounding looks at the whole cut-off
    // part 49 and does not first round 149 to 150. 999 / 10 = 99.9 gains a digit and becomes 100,
    // and 6 / 10 goes from no words at all to 1.
    const std::tuple<int, int, int> cases[] = {
        {15, -1, 2}, {14, -1, 1}, {149, -2, 1}, {150, -2, 2}, {999, -1, 100}, {7, 2, 700}, {4, -5, 0}, {6, -1, 1},
    };
    for (const auto& c : cases)
    {
        LargeInteger value(static_cast<unsigned int>(std::get<0>(c)));
        EXPECT_FALSE(value.ScaleByPow10AndRound(std::get<1>(c)));
        EXPECT_TRUE(Matches(value, std::get<2>(c))) << std::get<0>(c) << " e=" << std::get<1>(c);
    }
    LargeInteger overflowing = Big(cpp_int(1) << 447);
    EXPECT_TRUE(overflowing.ScaleByPow10AndRound(1));
}

TEST(LargeInteger, SetValueScaleByPow2Examples)
{
    LargeInteger value;
    // The call stores v and returns e so that v * 10^e stands for the first argument times 2 to
    // the second: 1 * 2^-1 = 5 * 10^-1 gives 5 and -1. Where the product fits as an integer, as in
    // the cases after this one, e is 0.
    EXPECT_EQ(-1, value.SetValueScaleByPow2(1, -1));
    EXPECT_TRUE(Matches(value, 5));
    EXPECT_EQ(0, value.SetValueScaleByPow2(3, 64));
    EXPECT_TRUE(Matches(value, cpp_int(3) << 64));
    EXPECT_EQ(0, value.SetValueScaleByPow2(1ull << 52, 32));
    EXPECT_TRUE(Matches(value, cpp_int(1) << 84));
    EXPECT_EQ(0, value.SetValueScaleByPow2(0, 77));
    EXPECT_TRUE(Matches(value, 0));
    EXPECT_EQ(0, value.SetValueScaleByPow2(12345, 0));
    EXPECT_TRUE(Matches(value, 12345));

    // The smallest normal double, 2^-1022: 78 digits, exponent -385, within
    // 1e-20 of the exact value.
    EXPECT_EQ(-385, value.SetValueScaleByPow2(1ull << 52, -1074));
    EXPECT_EQ(78, value.DigitCount());
    const cpp_int exact = Pow(5, 1022);   // 2^-1022 = 5^1022 * 10^-1022
    // Both sides are multiplied by 10^1022 to stay integers: v * 10^-385 becomes v * 10^637, and
    // 2^-1022 becomes 5^1022.
    const cpp_int approximation = ToBig(value) * Pow(10, 1022 - 385);
    const cpp_int error = (approximation > exact) ? cpp_int(approximation - exact) : cpp_int(exact - approximation);
    // Means error / exact < 10^-20, written as a product because integer division would lose the
    // fraction.
    EXPECT_LT(error * Pow(10, 20), exact);

    // The largest double: 80 digits, exponent 229.
    EXPECT_EQ(229, value.SetValueScaleByPow2((1ull << 53) - 1, 971));
    EXPECT_EQ(80, value.DigitCount());
}

TEST(LargeInteger, GetTop24BitsExamples)
{
    // value * 10^scale is about significand * 2^(exponent - 23). A normal result has bit 23 set: 3
    // gives 12582912 = 1.5 * 2^23 with exponent 1.
    struct Case
    {
        cpp_int value;
        int scale;
        unsigned int significand;
        short exponent;
    };
    // Exponent -127 marks zero and the subnormal range, where the significand counts steps of
    // 2^-149, about 1.4e-45: 1e-45 is 0.71 steps and gives 1, 1e-46 is 0.07 and gives 0. For 2^25
    // - 1 rounding carries out of the 24 bits, so the significand returns to 2^23 and the exponent
    // rises to 25. Values too large for a float, such as 10^40 with exponent 132, are not cut to
    // 127; the caller has to see that.
    const Case cases[] = {
        {1, 0, 1u << 23, 0},
        {3, 0, 12582912, 1},
        {5, -1, 1u << 23, -1},
        // An exact half goes to the even neighbour, as a float conversion does.
        {(cpp_int(1) << 24) + 1, 0, 1u << 23, 24},
        {(cpp_int(1) << 24) + 3, 0, (1u << 23) + 2, 24},
        {(cpp_int(1) << 26) + 3, 0, 1u << 23, 26},
        // Above the half only because of bits far below the first dropped one.
        {(cpp_int(1) << 100) + (cpp_int(1) << 76) + 1, 0, (1u << 23) + 1, 100},
        {(cpp_int(1) << 100) + (cpp_int(1) << 76), 0, 1u << 23, 100},
        {(cpp_int(1) << 100) + (cpp_int(1) << 77) + (cpp_int(1) << 76), 0, (1u << 23) + 2, 100},
        {(cpp_int(1) << 25) - 1, 0, 1u << 23, 25},
        {0, 0, 0, -127},
        {0, -5, 0, -127},
        {Pow(10, 40), -40, 1u << 23, 0},
        {1, -38, 7136238, -127},
        {1, -45, 1, -127},
        {1, -46, 0, -127},
        {123456789, -50, 881, -127},
        {cpp_int(1) << 447, 0, 1u << 23, 447},
        {1, 38, 9860761, 126},
        {34, 37, 16763294, 127},
        {Pow(10, 30), 10, 15407440, 132},
    };
    for (const Case& c : cases)
    {
        short exponent = 0;
        EXPECT_EQ(c.significand, Big(c.value).GetTop24Bits(c.scale, exponent)) << c.value << "e" << c.scale;
        EXPECT_EQ(c.exponent, exponent) << c.value << "e" << c.scale;
    }
}

TEST(LargeInteger, GetTop24BitsOfExtremeScales)
{
    for (const cpp_int& value : {cpp_int(1), MAX_VALUE})
    {
        // 10^9000 has a binary exponent near 29900, which a short can hold; that of 10^40000 is
        // near 132900, which it cannot. The exponent must still come out above 127 and not wrap to
        // a small or negative number.
        for (const int scale : {400, 9000, 40000, INT_MAX})
        {
            short exponent = 0;
            Big(value).GetTop24Bits(scale, exponent);
            EXPECT_GT(exponent, 127) << value << "e" << scale;
        }
        // Even the largest value, about 7 * 10^134, is far below half of the smallest subnormal
        // step at scale -400, so everything here rounds to 0.
        for (const int scale : {-400, -9000, -40000, INT_MIN})
        {
            short exponent = 0;
            EXPECT_EQ(0u, Big(value).GetTop24Bits(scale, exponent)) << value << "e" << scale;
            EXPECT_EQ(-127, exponent);
        }
    }
}

TEST(LargeInteger, GetTop24BitsReportsRoundingIntoTheNormalRange)
{
    // Just below the smallest normal single, 2^-126, by less than half a
    // subnormal step: the nearest float is 2^-126 itself, which a caller must
    // be able to assemble, so the exponent is -126 and not the subnormal one.
    // 1.17549433e-38 rounds up to 2^-126 = 1.17549435e-38.
    short exponent = 0;
    // In steps of 2^-149 the value is about 8388607.85. It rounds to 8388608 = 2^23, the first
    // significand of the normal range.
    const unsigned int significand = Big(117549433).GetTop24Bits(-46, exponent);
    EXPECT_EQ(1u << 23, significand);
    EXPECT_EQ(-126, exponent);
}

TEST(LargeInteger, AdjustLargeIntegerToScaleKeepsNineteenDigitsAndAWordExponent)
{
    // value * 10^scale ~ v' * 2^(32 (w + 2 - count)).
    const std::pair<cpp_int, int> cases[] = {
        {1, 0}, {1, 1}, {1, -1}, {Pow(10, 40), -40}, {Pow(10, 30), 10}, {123456789, -50}, {MAX_VALUE, 200},
        {MAX_VALUE, -300}, {7, 300}, {Pow(10, 25) + 3, -7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first.str() + "e" + std::to_string(c.second));
        LargeInteger value = Big(c.first);
        short wordExponent = 0;
        // Replaces value in place; only the scale and the oracle's copy in c.first remain to
        // compare with.
        LargeInteger::AdjustLargeIntegerToScale(value, c.second, wordExponent);
        ASSERT_TRUE(WellFormed(value));
        // A short value with scale 0 must come back unchanged with word exponent 0. It leaves
        // before the formula is applied: with w = 0 and count 1 the shift would be 32, not 0.
        if (0 == c.second && c.first.str().size() < 20)
        {
            EXPECT_TRUE(Matches(value, c.first));
            EXPECT_EQ(0, wordExponent);
            continue;
        }
        // Short results cannot have 19 digits: 1 * 10^1 is just 10, so 2 digits are enough there.
        // For a negative scale the digits of the value itself set the bound.
        const size_t exactDigits = (c.first * Pow(10, std::max(c.second, 0))).str().size();
        EXPECT_GE(value.DigitCount(), std::min<size_t>(19, exactDigits));
        // The word exponent counts 32-bit words, so it is turned into bits here.
        const int shift = 32 * (wordExponent + 2 - value.GetWordCount());
        // Compare v' * 2^shift with value * 10^scale: relative error below 1e-15.
        cpp_int left = ToBig(value);
        // A negative power moves to the other side as a positive one, which keeps both sides
        // integers. For 10^40 at scale -40 the left side is multiplied by 10^40 and the right side
        // is not scaled.
        cpp_int right = c.first;
        (shift >= 0 ? left : right) <<= std::abs(shift);
        (c.second >= 0 ? right : left) *= Pow(10, std::abs(c.second));
        EXPECT_LE(left, right);   // truncation only
        EXPECT_LT((right - left) * Pow(10, 15), right);
    }
}
