// Exact decimal conversions: the text writers under the default switches,
// the ODBC numeric structure against an __int128 reference, bits, native
// numbers, the binary image, intervals, numeric-structure parameters, and
// DECIMAL columns through the converter factory.

#include "conversion_testing.h"
#include "numeric_conversion_testing.h"
#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/Conversions/ExactNumericCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumericSqlToCFunctors.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

// Converts exact decimals to and from the application's types and compares three things: the bytes
// written, the length reported and the outcomes posted to a listener. The decimals going out are
// parsed from text, while parameters coming in start as numeric structures built byte by byte.
// Small helpers set up the functor or the call with a fresh listener, so the outcomes of one
// conversion do not mix with those of the next. A randomized test works out the rescale rules a
// second time in 128-bit integers, and the last tests take the same kinds of values through the
// converter factory, where a null result means nothing was posted.
__extension__ typedef unsigned __int128 UnsignedWide;

// The filler occurs in no decimal text and is not the terminator, so a position that still holds
// it was not written.
constexpr char UNTOUCHED = '#';

// The scale follows from the text as written: "0.00" comes back as "0.00" and "0" as "0", so
// trailing zeros in a test value matter.
TDWExactNumericType Exact(const std::string& in_text)
{
    return TDWExactNumericType(in_text.data(), in_text.size(), true);
}

// ---- Text ----------------------------------------------------------------

struct TextCase
{
    const char* value;
    // Room offered to the writer, the terminator included when one is asked for: "123.45" needs 6
    // without it and 7 with it.
    int64_t capacity;
    bool terminate;
    // Bytes expected from the start of the buffer. A terminator is part of them when one is
    // written; a refused value expects none.
    std::string written;
    // Length reported afterwards, without the terminator. After a cut it is the shortened length,
    // and after a refusal it is still the capacity that was passed in.
    int64_t length;
    std::vector<Outcome> posted;
};

// Converts the value twice, into a buffer and then with a null target, and expects the same length
// and outcomes from both runs.
void CheckNarrowText(const TextCase& in_case)
{
    const TDWExactNumericType value = Exact(in_case.value);
    // The four spare characters keep the check behind the written text inside the string, even
    // when the text fills the whole capacity or the capacity is 0.
    std::string buffer(static_cast<size_t>(in_case.capacity) + 4, UNTOUCHED);
    // The length goes in as the capacity and comes back as the length of the text.
    int64_t length = in_case.capacity;
    OutcomeListener listener;
    const bool converted = NumericTypesConversion::ConvertExactNumericToChar(&value, 0, &buffer[0], length, listener,
                                                                             in_case.terminate);
    SCOPED_TRACE(std::string(in_case.value) + " into " + std::to_string(in_case.capacity) +
                 (in_case.terminate ? " with terminator" : ""));
    EXPECT_EQ(in_case.posted, listener.m_posted);
    EXPECT_EQ(in_case.length, length);
    EXPECT_EQ(in_case.written, buffer.substr(0, in_case.written.size()));
    // The first position after the expected text must be untouched. This catches a write past the
    // capacity, padding after a cut and, for a refused value, a write at the very start.
    EXPECT_EQ(UNTOUCHED, buffer[in_case.written.size()]);
    // Only a refusal makes the writer return false. A cut posts an outcome too but still counts as
    // converted.
    const bool refused = !in_case.posted.empty() && CONV_NUMERIC_OUT_OF_RANGE == in_case.posted.back().state;
    EXPECT_EQ(!refused, converted);

    // Without a target the same decision and length, nothing written.
    int64_t measured = in_case.capacity;
    // A second listener is needed, since the first one already holds the outcomes of the real
    // write.
    OutcomeListener measuring;
    NumericTypesConversion::ConvertExactNumericToChar(&value, 0, nullptr, measured, measuring, in_case.terminate);
    EXPECT_EQ(in_case.length, measured);
    EXPECT_EQ(in_case.posted, measuring.m_posted);
}

// Whole digits are all or nothing, while fraction digits may be dropped from the right. When a cut
// would end on the decimal point, the point goes too: "123.45" into 4 would leave "123.", so "123"
// is written and the length is 3.
TEST(ExactTextTest, IntegralDigitsFitWholeAndOnlyFractionDigitsAreCut)
{
    // Text that does not fit posts the same overflow kind for positive and negative values,
    // because the buffer is at fault and not the value's range.
    const Outcome refused = OutOfRange(CONV_OVERFLOW_INVALID);
    // Expected texts with a terminator are built with an explicit length; from the literal alone,
    // std::string would stop at the first null and lose it.
    const TextCase cases[] = {
        {"123.45", 10, false, "123.45", 6, {}},
        {"123.45", 6, false, "123.45", 6, {}},
        {"123.45", 5, false, "123.4", 5, {TextCut()}},
        {"123.45", 4, false, "123", 3, {TextCut()}},
        {"123.45", 3, false, "123", 3, {TextCut()}},
        {"123.45", 2, false, "", 2, {refused}},
        {"123.45", 7, true, std::string("123.45\0", 7), 6, {}},
        {"123.45", 5, true, std::string("123\0", 4), 3, {TextCut()}},
        {"123.45", 3, true, "", 3, {refused}},
        {"-12.5", 3, false, "-12", 3, {TextCut()}},
        {"-12.5", 2, false, "", 2, {refused}},
        // A value below one has its 0 before the point.
        {"0.05", 10, false, "0.05", 4, {}},
        {"-0.05", 4, false, "-0.0", 4, {TextCut()}},
        {"-0.5", 10, false, "-0.5", 4, {}},
        {"12345678901234567890.123", 30, true, std::string("12345678901234567890.123\0", 25), 24, {}},
        // A zero keeps its scale by default; a cut keeps whole zeros.
        {"0.00", 5, false, "0.00", 4, {}},
        {"0.00", 3, false, "0.0", 3, {TextCut()}},
        {"0", 1, false, "0", 1, {}},
        {"0", 1, true, "", 1, {refused}},
        {"0", 0, false, "", 0, {refused}},
        // A negative scale stands for whole zeros: they must fit too.
        {"123e2", 5, false, "12300", 5, {}},
        {"123e2", 4, false, "", 4, {refused}},
        {"-1e3", 5, false, "-1000", 5, {}},
        // A cut that would leave no digit is no number.
        {"0.5", 1, false, "0", 1, {TextCut()}},
        {"-0.05", 2, false, "-0", 2, {TextCut()}},
        {"-0.05", 1, false, "", 1, {refused}},
    };
    for (const TextCase& c : cases)
    {
        CheckNarrowText(c);
    }
}

// The same cutting rules as for narrow text, but capacity and length count bytes, so the room for
// a character depends on the encoding.
TEST(ExactTextTest, WideTextInEachEncoding)
{
    PlatformForConversions platform;
    const TDWExactNumericType value = Exact("-12.5");
    const struct
    {
        EncodingType encoding;
        // In bytes: "-12.5" takes 5 x 2 = 10 in UTF-16 plus 2 for the terminator, hence 12. With
        // 10 bytes there is room for four characters and the terminator; "-12." would end on the
        // point, so "-12" remains.
        int64_t capacity;
        // The literals are split after a null where a digit follows, because "\01" would be read
        // as one octal escape instead of a null and a '1'.
        std::string bytes;
        // Bytes of text without the terminator, so 6 for the cut "-12" in UTF-16.
        int64_t length;
        bool cut;
    } cases[] = {
        {ENC_UTF_16LE, 12, std::string("-\0" "1\0" "2\0" ".\0" "5\0\0\0", 12), 10, false},
        {ENC_UTF_16LE, 10, std::string("-\0" "1\0" "2\0\0\0", 8), 6, true},
        {ENC_UTF_16BE, 12, std::string("\0-\0" "1\0" "2\0.\0" "5\0\0", 12), 10, false},
        {ENC_UTF_32LE, 24, std::string("-\0\0\0" "1\0\0\0" "2\0\0\0.\0\0\0" "5\0\0\0\0\0\0\0", 24), 20, false},
    };
    for (const auto& c : cases)
    {
        std::string buffer(static_cast<size_t>(c.capacity), UNTOUCHED);
        int64_t length = c.capacity;
        OutcomeListener listener;
        NumericTypesConversion::ConvertExactNumericToWChar(&value, 0, &buffer[0], length, c.encoding, listener, true);
        EXPECT_EQ(c.bytes, buffer.substr(0, c.bytes.size())) << c.encoding << " " << c.capacity;
        EXPECT_EQ(c.length, length);
        EXPECT_EQ(c.cut ? std::vector<Outcome>{TextCut()} : std::vector<Outcome>{}, listener.m_posted);

        int64_t measured = c.capacity;
        // The listener is reused here since its outcomes were compared above; this call is checked
        // for its length alone.
        NumericTypesConversion::ConvertExactNumericToWChar(&value, 0, nullptr, measured, c.encoding, listener, true);
        EXPECT_EQ(c.length, measured) << "the length without a target";
    }
    // Six bytes are three UTF-16 units. One goes to the terminator, and the two left cannot hold
    // the whole digits of "-12", so the value is refused, the length stays 6 and the buffer is not
    // touched.
    std::string buffer(6, UNTOUCHED);
    int64_t length = 6;
    OutcomeListener listener;
    NumericTypesConversion::ConvertExactNumericToWChar(&value, 0, &buffer[0], length, ENC_UTF_16LE, listener, true);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)}, listener.m_posted);
    EXPECT_EQ(6, length);
    EXPECT_EQ(std::string(6, UNTOUCHED), buffer);
}

// ---- The numeric structure -------------------------------------------------

struct NumericOutcome
{
    SQL_NUMERIC_STRUCT numeric;
    std::vector<Outcome> posted;
};

// Runs one conversion into a structure and returns it with the outcomes. After an overflow the
// tests look at the outcomes and not at the structure.
NumericOutcome ToNumeric(const TDWExactNumericType& in_value, int16_t in_precision, int16_t in_scale)
{
    NumericOutcome outcome;
    // Zeroed first so that the structure holds defined bytes even when the conversion refuses the
    // value.
    std::memset(&outcome.numeric, 0, sizeof(outcome.numeric));
    OutcomeListener listener;
    NumericTypesConversion::ConvertToExactNumeric(in_value, &outcome.numeric, in_precision, in_scale, listener);
    outcome.posted = listener.m_posted;
    return outcome;
}

// The magnitude is stored with its lowest byte first, so folding starts at the last byte. For
// 12345 = 0x3039, val[0] is 0x39 and val[1] is 0x30, and the last two steps give (0x30 << 8) |
// 0x39.
UnsignedWide MagnitudeOf(const SQL_NUMERIC_STRUCT& in_numeric)
{
    UnsignedWide magnitude = 0;
    for (int i = 15; i >= 0; --i)
    {
        magnitude = (magnitude << 8) | in_numeric.val[i];
    }
    return magnitude;
}

// Digits lost behind the point are a fraction cut that still stores a value; whole digits that
// cannot be kept are an overflow.
TEST(ExactNumericStructTest, TheCasesOfTheRescaleRules)
{
    NumericOutcome outcome = ToNumeric(Exact("12.345"), 38, 0);
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_DOWN)}, outcome.posted);
    EXPECT_EQ(12u, static_cast<uint64_t>(MagnitudeOf(outcome.numeric)));
    EXPECT_EQ(1, outcome.numeric.sign);
    EXPECT_EQ(38, outcome.numeric.precision);
    EXPECT_EQ(0, outcome.numeric.scale);
    outcome = ToNumeric(Exact("-12.345"), 38, 0);
    // The direction is that on the number line: cutting -12.345 to -12 makes it larger, so it is
    // rounded up, while 12.345 to 12 is rounded down.
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_UP)}, outcome.posted);
    EXPECT_EQ(0, outcome.numeric.sign);
    outcome = ToNumeric(Exact("12.345"), 5, 3);
    EXPECT_TRUE(outcome.posted.empty());
    EXPECT_EQ(12345u, static_cast<uint64_t>(MagnitudeOf(outcome.numeric)));
    EXPECT_EQ(3, outcome.numeric.scale);
    // At scale 3 the magnitude is 12345, five digits, so a precision of 4 is one short. The sign
    // of the value decides between too large and too small.
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)}, ToNumeric(Exact("12.345"), 4, 3).posted);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_SMALL)}, ToNumeric(Exact("-12.345"), 4, 3).posted);
    // At scale 2 the magnitude is 5, a single digit, but the places behind the point count as
    // well: a precision of 1 cannot cover a scale of 2, and a precision of 2 can.
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)}, ToNumeric(Exact("0.05"), 1, 2).posted);
    outcome = ToNumeric(Exact("0.05"), 2, 2);
    EXPECT_EQ(5u, static_cast<uint64_t>(MagnitudeOf(outcome.numeric)));
    // A scale of -2 counts in hundreds: 1200.5 becomes 12 and loses just the .5, which is a cut.
    outcome = ToNumeric(Exact("1200.5"), 38, -2);
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_DOWN)}, outcome.posted);
    EXPECT_EQ(12u, static_cast<uint64_t>(MagnitudeOf(outcome.numeric)));
    EXPECT_EQ(-2, outcome.numeric.scale);
    // Here hundreds would drop the 34 of 1234, which are whole digits, so this is an overflow and
    // not a cut.
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)}, ToNumeric(Exact("1234.5"), 38, -2).posted);
    // 39 digits fit 16 bytes but not the structure.
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)},
              ToNumeric(Exact("100000000000000000000000000000000000000"), 127, 0).posted);
    // A precision above 127 is lowered to 127, and the structure reports the lowered one.
    outcome = ToNumeric(Exact("7"), 200, 0);
    EXPECT_EQ(127, outcome.numeric.precision);
    EXPECT_TRUE(outcome.posted.empty());

    OutcomeListener listener;
    // The range is checked even when there is nowhere to store the result.
    NumericTypesConversion::ConvertToExactNumeric(Exact("12.345"), nullptr, 4, 3, listener);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)}, listener.m_posted) << "no target";
}

// Turns a 128-bit value into text, for which std::to_string has no overload. The loop runs at
// least once, so zero gives "0" and counts as one digit where the length is used as a digit count.
std::string DigitsOf(UnsignedWide in_value)
{
    std::string digits;
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(in_value % 10)));
        in_value /= 10;
    } while (0 != in_value);
    return digits;
}

// 10^38 is the largest power of ten below 2^128, so the result is exact up to an exponent of 38
// and wraps beyond it. Callers must check the exponent first or multiply the result by zero.
UnsignedWide Pow10(int in_exponent)
{
    UnsignedWide power = 1;
    for (int i = 0; i < in_exponent; ++i)
    {
        power *= 10;
    }
    return power;
}

// Random magnitudes of up to 38 digits at random scales, into random
// precisions and scales (negative ones included), against the rules worked
// out in __int128, and back from the structure to the same value.
TEST(ExactNumericStructTest, RandomValuesAgreeWithAWideIntegerReference)
{
    // The fixed seed and plain remainders repeat the same values on any platform; the standard's
    // distributions may differ between libraries.
    std::mt19937_64 random(20261218);
    for (int round = 0; round < 20000; ++round)
    {
        // Up to 38 digits, because any such number fits 128 bits and the reference itself cannot
        // overflow while reading the digits.
        const int digitCount = 1 + static_cast<int>(random() % 38);
        std::string digits;
        for (int i = 0; i < digitCount; ++i)
        {
            digits += static_cast<char>('0' + random() % 10);
        }
        UnsignedWide magnitude = 0;
        for (char digit : digits)
        {
            magnitude = magnitude * 10 + static_cast<unsigned>(digit - '0');
        }
        const int valueScale = static_cast<int>(random() % 20);
        // From -8 to 41, so the target can be coarser than the value, finer than it, or beyond 38
        // places.
        const int targetScale = static_cast<int>(random() % 50) - 8;
        // About one round in four uses 127, where the limit of 38 digits is what decides; the
        // others use 1 to 38.
        const int precision = 0 == random() % 4 ? 127 : 1 + static_cast<int>(random() % 38);
        const bool negative = 0 == random() % 2;
        // The digits are whole and the exponent sets the scale: "12345e-2" is 123.45. Leading
        // zeros and a negative zero such as "-00e-1" can come up as well.
        const std::string text = (negative ? "-" : "") + digits + "e-" + std::to_string(valueScale);
        const TDWExactNumericType value = Exact(text);
        SCOPED_TRACE(text + " at precision " + std::to_string(precision) + ", scale " + std::to_string(targetScale));

        // The reference: the magnitude at the target scale.
        bool overflow = false;
        bool truncated = false;
        UnsignedWide scaled = magnitude;
        const int shift = targetScale - valueScale;
        // A finer scale appends zeros. The overflow is found by counting digits before
        // multiplying, since the product itself could wrap: 12345 shifted by 3 has 5 + 3 = 8
        // digits. A zero may reach a shift above 38, but its product is zero whatever the power
        // wraps to.
        if (shift >= 0)
        {
            const int scaledDigits = static_cast<int>(DigitsOf(magnitude).size()) + shift;
            overflow = 0 != magnitude && scaledDigits > 38;
            scaled = overflow ? 0 : magnitude * Pow10(shift);
        }
        else
        {
            // A coarser scale drops digits by division, and a remainder other than zero means
            // something was lost.
            const int dropped = -shift;
            scaled = dropped > 38 ? 0 : magnitude / Pow10(dropped);
            const UnsignedWide remainder = dropped > 38 ? magnitude : magnitude % Pow10(dropped);
            truncated = 0 != remainder;
            // With a negative target scale, whole digits can be among those dropped. For 1234.5 at
            // scale -2 the whole part is 1234 and 1234 % 100 = 34, so it is an overflow; 1200.5
            // leaves 0 and is just a cut.
            if (targetScale < 0)
            {
                const UnsignedWide integral = valueScale > 38 ? 0 : magnitude / Pow10(valueScale);
                overflow = (-targetScale > 38 ? integral : integral % Pow10(-targetScale)) != 0;
            }
        }
        const int scaledDigits = static_cast<int>(DigitsOf(scaled).size());
        // Precision counts the places the number spans. The magnitude 12 at scale -2 needs 2 + 2 =
        // 4, and 5 at scale 2 needs max(1, 2) = 2.
        const int needed = targetScale <= 0 ? scaledDigits - targetScale : std::max(scaledDigits, targetScale);
        overflow = overflow || needed > precision || scaledDigits > 38;

        const NumericOutcome outcome = ToNumeric(value, static_cast<int16_t>(precision),
                                                 static_cast<int16_t>(targetScale));
        std::vector<Outcome> expected;
        // A zero counts as positive when its overflow is reported, even if it was written with a
        // minus. It can overflow: at scale 2 a zero needs a precision of 2.
        const bool positive = !negative || 0 == magnitude;
        if (overflow)
        {
            expected.push_back(OutOfRange(positive ? CONV_OVERFLOW_TOO_LARGE : CONV_OVERFLOW_TOO_SMALL));
        }
        else if (truncated)
        {
            expected.push_back(FractionCut(positive ? CONV_TRUNCATION_ROUNDED_DOWN : CONV_TRUNCATION_ROUNDED_UP));
        }
        // A fatal assertion, so the first wrong round ends the test instead of repeating the
        // failure in the rounds after it.
        ASSERT_EQ(expected, outcome.posted);
        if (overflow)
        {
            continue;
        }
        // Compared as text, since a 128-bit integer has no stream output to show in a failure
        // message.
        ASSERT_EQ(DigitsOf(scaled), DigitsOf(MagnitudeOf(outcome.numeric)));
        ASSERT_EQ(targetScale, outcome.numeric.scale);
        ASSERT_EQ(negative ? 0 : 1, outcome.numeric.sign) << "a zero keeps the sign it carries";
        // Back from the structure: the value cut to the target scale.
        TDWExactNumericType cut(value);
        cut.Truncate(static_cast<short>(targetScale));
        // The scale is handed over beside the structure, so reading back does not depend on the
        // scale field that was checked above.
        ASSERT_EQ(cut, NumericTypesConversion::ReadNumericStruct(outcome.numeric, static_cast<int16_t>(targetScale)));
    }
}

// ---- Bits, native numbers, binary ------------------------------------------

TEST(ExactResultTest, BitsAreZeroOrOneWithTheFractionCut)
{
    // Bits are stricter than the unsigned integers further down: -0.5 is refused here although its
    // whole part is 0, while -0.7 into an unsigned number is stored as 0 with a fraction cut.
    const struct
    {
        const char* value;
        // -1 stands for a refused value, where the target must keep its old content.
        int written;
        std::vector<Outcome> posted;
    } cases[] = {{"0", 0, {}},
                 {"1", 1, {}},
                 {"0.5", 0, {FractionCut(CONV_TRUNCATION_ROUNDED_DOWN)}},
                 {"1.5", 1, {FractionCut(CONV_TRUNCATION_ROUNDED_DOWN)}},
                 {"2", -1, {OutOfRange(CONV_OVERFLOW_TOO_LARGE)}},
                 {"-0.5", -1, {OutOfRange(CONV_OVERFLOW_TOO_SMALL)}},
                 {"1e40", -1, {OutOfRange(CONV_OVERFLOW_TOO_LARGE)}}};
    for (const auto& c : cases)
    {
        // Neither 0 nor 1, so a bit that was not written can be told from either result.
        uint8_t bit = 0xAB;
        OutcomeListener listener;
        NumericTypesConversion::ConvertNumToBit(Exact(c.value), bit, listener);
        EXPECT_EQ(c.posted, listener.m_posted) << c.value;
        EXPECT_EQ(c.written < 0 ? 0xAB : c.written, bit) << c.value;
    }
}

// Fetches one value through a functor built for C. T is deduced from the caller's variable and
// nothing ties it to C, so the caller must pass the type that C stands for.
template <TDWType C, class T>
std::vector<Outcome> FetchNative(const char* in_value, T& out_value, int64_t& out_length)
{
    FunctorStateMaker maker;
    SqlToCFunctor<TDW_SQL_NUMERIC, C> functor = MakeResultFunctor<TDW_SQL_NUMERIC, C>(maker.Make());
    OutcomeListener listener;
    RunFunctor(functor, Exact(in_value), &out_value, out_length, listener);
    return listener.m_posted;
}

TEST(ExactResultTest, NativeNumbersTakeTheIntegralPart)
{
    uint32_t ulong = 99;
    int64_t length = 0;
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_UP)},
              FetchNative<TDW_C_ULONG>("-0.7", ulong, length));
    // -0.7 has the whole part 0, which fits an unsigned number, so the loss is a fraction cut. The
    // -1.2 below has the whole part -1 and is out of range.
    EXPECT_EQ(0u, ulong);
    EXPECT_EQ(4, length);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_SMALL)}, FetchNative<TDW_C_ULONG>("-1.2", ulong, length));
    uint8_t utiny = 0;
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)}, FetchNative<TDW_C_UTINYINT>("300", utiny, length));
    // The fixed size of the type is reported even though 300 was refused.
    EXPECT_EQ(1, length);
    int64_t big = 0;
    // The smallest 64-bit value has a magnitude one above the largest positive value, so a range
    // check that used the positive bound for both signs would refuse it.
    EXPECT_TRUE(FetchNative<TDW_C_SBIGINT>("-9223372036854775808", big, length).empty());
    EXPECT_EQ(std::numeric_limits<int64_t>::min(), big);
    double real = 0;
    EXPECT_TRUE(FetchNative<TDW_C_DOUBLE>("0.1", real, length).empty()) << "precision loss is not reported";
    // 0.1 has no exact binary form; the result must be the same nearest double that the compiler
    // picks for the literal.
    EXPECT_EQ(0.1, real);
    EXPECT_EQ(8, length);
    float single = 0;
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_SMALL)}, FetchNative<TDW_C_FLOAT>("-1e39", single, length));
}

TEST(ExactResultTest, BinaryBuffersTakeThe68ByteImage)
{
    FunctorStateMaker maker;
    SqlToCFunctorState state = maker.Make();
    const TDWExactNumericType value = Exact("-4294967296.5");
    // One byte short and exactly enough: the image is written whole or not at all.
    for (const int64_t bufferLength : {int64_t{67}, int64_t{68}})
    {
        // The buffer length goes in by two ways, through the state and through the length argument
        // below, and both must agree.
        state.m_targetLength = bufferLength;
        SqlToCFunctor<TDW_SQL_DECIMAL, TDW_C_BINARY> functor(state);
        // The buffer has 68 bytes in both runs, so even a wrong write in the short case stays
        // inside it.
        std::vector<unsigned char> buffer(68, 0xAB);
        int64_t length = bufferLength;
        OutcomeListener listener;
        RunFunctor(functor, value, buffer.data(), length, listener);
        EXPECT_EQ(bufferLength, length);
        if (67 == bufferLength)
        {
            EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)}, listener.m_posted);
            EXPECT_EQ(0xAB, buffer[0]);
            continue;
        }
        EXPECT_TRUE(listener.m_posted.empty());
        ExactNumericBinaryImage image;
        // Copied out because a byte buffer promises neither the alignment nor the type of the
        // image.
        std::memcpy(&image, buffer.data(), sizeof(image));
        // The value is 42949672965 x 10^-1, so the exponent is the negative of the scale and the
        // words hold the digits without the point, lowest word first.
        EXPECT_EQ(-1, image.exponent);
        EXPECT_EQ(2, image.wordCount);
        EXPECT_EQ(5u, image.words[0]) << "42949672965 = 10 x 2^32 + 5";
        EXPECT_EQ(10u, image.words[1]);
        EXPECT_EQ(-1, image.sign);
        EXPECT_EQ(0, image.invalid);
    }
}

// ---- Intervals -------------------------------------------------------------

template <TDWType C>
SQL_INTERVAL_STRUCT FetchInterval(const char* in_value, uint64_t in_leadingPrecision, int16_t in_fractionalPrecision,
                                  std::vector<Outcome>& out_posted)
{
    FunctorStateMaker maker;
    SqlToCFunctorState state = maker.Make();
    // The leading precision limits the digits of the interval's field, and the precision set below
    // gives the digits kept of a fraction of seconds.
    state.m_cLeadingPrecision = in_leadingPrecision;
    state.m_cPrecision = in_fractionalPrecision;
    SqlToCFunctor<TDW_SQL_DECIMAL, C> functor(state);
    SQL_INTERVAL_STRUCT interval;
    // Filled with a pattern other than zero, so that a field expected to be 0, like the interval
    // type after an overflow, must really have been written.
    std::memset(&interval, 0xAB, sizeof(interval));
    int64_t length = 0;
    OutcomeListener listener;
    RunFunctor(functor, Exact(in_value), &interval, length, listener);
    // The length is that of the structure, whether or not the value fits the field.
    EXPECT_EQ(28, length);
    // Assigned and not appended, so callers can use one vector for several fetches.
    out_posted = listener.m_posted;
    return interval;
}

TEST(ExactResultTest, SingleFieldIntervalsTakeTheIntegralPart)
{
    std::vector<Outcome> posted;
    SQL_INTERVAL_STRUCT second = FetchInterval<TDW_C_INTERVAL_SECOND>("12.5", 2, 6, posted);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(SQL_IS_SECOND, second.interval_type);
    EXPECT_EQ(12u, second.intval.day_second.second);
    // The fraction is scaled to the fractional precision: .5 at 6 digits is 500000.
    EXPECT_EQ(500000u, second.intval.day_second.fraction);
    second = FetchInterval<TDW_C_INTERVAL_SECOND>("-1.23456789", 2, 3, posted);
    // Three digits keep 234 of .23456789. The cut moves -1.23456789 up to -1.234.
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_UP)}, posted);
    EXPECT_EQ(234u, second.intval.day_second.fraction);
    EXPECT_EQ(1, second.interval_sign);
    SQL_INTERVAL_STRUCT day = FetchInterval<TDW_C_INTERVAL_DAY>("12.5", 2, 6, posted);
    // Days have no fraction field, so the .5 that seconds could keep is cut and reported here.
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_DOWN)}, posted);
    EXPECT_EQ(12u, day.intval.day_second.day);
    day = FetchInterval<TDW_C_INTERVAL_DAY>("1000", 2, 6, posted);
    // 1000 has four digits and the leading precision allows two.
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted);
    EXPECT_EQ(0, day.interval_type);
    SQL_INTERVAL_STRUCT year = FetchInterval<TDW_C_INTERVAL_YEAR>("-999999999", 9, 0, posted);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(999999999u, year.intval.year_month.year);
    // The leading precision of 12 would allow these ten digits, so it is the fixed bound on the
    // field that refuses them.
    FetchInterval<TDW_C_INTERVAL_YEAR>("1000000000", 12, 0, posted);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted) << "the 10^9 bound";
    FetchInterval<TDW_C_INTERVAL_MONTH>("0", 0, 0, posted);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted) << "leading precision 0";

    // A single number cannot be spread over two fields, so even 1 is refused, and with a kind that
    // blames neither end of the range.
    SqlToCFunctor<TDW_SQL_NUMERIC, TDW_C_INTERVAL_DAY_TO_HOUR> multi;
    int64_t length = 28;
    OutcomeListener listener;
    RunFunctor(multi, Exact("1"), nullptr, length, listener);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_INVALID)}, listener.m_posted);
}

// ---- Numeric-structure parameters -----------------------------------------

SQL_NUMERIC_STRUCT Numeric(uint64_t in_magnitude, unsigned char in_sign = 1)
{
    SQL_NUMERIC_STRUCT numeric;
    std::memset(&numeric, 0, sizeof(numeric));
    // The precision and scale stored here stay the same for all tests. The functors get their own
    // scale as an argument, and that one counts: Numeric(1234) bound with scale 0 is 1234 and not
    // 12.34.
    numeric.precision = 10;
    numeric.scale = 2;
    numeric.sign = in_sign;
    // Fills the lower eight of the sixteen bytes and leaves the rest zero. The layout is right on
    // a little-endian machine, where the lowest byte comes first in memory too.
    std::memcpy(numeric.val, &in_magnitude, sizeof(in_magnitude));
    return numeric;
}

// Converts one structure for a column of type S and returns the outcomes. The remaining arguments
// go to the functor's constructor unchanged, so their number and meaning depend on S; for DECIMAL
// and NUMERIC they are the precision and scale of the application, then those of the column.
template <TDWType S, class Target, class... Args>
std::vector<Outcome> Bind(const SQL_NUMERIC_STRUCT& in_source, Target& out_target, Args... in_args)
{
    CToSqlFunctor<TDW_C_NUMERIC, S> functor(in_args...);
    int64_t length = 0;
    OutcomeListener listener;
    RunFunctor(functor, in_source, &out_target, length, listener);
    return listener.m_posted;
}

TEST(NumericParameterTest, ExactColumnsLoseNoDigit)
{
    TDWExactNumericType stored;
    // 123.45 into a column of scale 1 would lose the 5. For exact columns that is an overflow,
    // where a fetch would report a fraction cut.
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)},
              Bind<TDW_SQL_DECIMAL>(Numeric(12345), stored, int16_t{10}, int16_t{2}, int16_t{10}, int16_t{1}));
    EXPECT_TRUE(Bind<TDW_SQL_DECIMAL>(Numeric(12345), stored, int16_t{10}, int16_t{2}, int16_t{3}, int16_t{3}).empty())
        << "DECIMAL checks no precision";
    // A finer column scale pads with a zero. The result has six digits although the column's
    // precision was given as 3.
    EXPECT_EQ("123.450", stored.ToString(false));
    EXPECT_TRUE(Bind<TDW_SQL_DECIMAL>(Numeric(12345, 2), stored, int16_t{10}, int16_t{2}, int16_t{10}, int16_t{2}).empty());
    EXPECT_EQ("-123.45", stored.ToString(false)) << "any sign byte but 1 reads negative";

    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)},
              Bind<TDW_SQL_NUMERIC>(Numeric(1234), stored, int16_t{10}, int16_t{0}, int16_t{3}, int16_t{0}));
    EXPECT_TRUE(Bind<TDW_SQL_NUMERIC>(Numeric(1234), stored, int16_t{10}, int16_t{0}, int16_t{12}, int16_t{0}).empty());
    EXPECT_EQ("1234", stored.ToString(false));
    // The structure claims 10 digits; its bytes hold 13. The column's
    // precision is checked against the digits, not the claim.
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_SMALL)},
              Bind<TDW_SQL_NUMERIC>(Numeric(1234567890123, 0), stored, int16_t{10}, int16_t{0}, int16_t{12},
                                    int16_t{0}));
}

TEST(NumericParameterTest, NumbersBitsTextAndIntervals)
{
    int32_t integer = 0;
    // 1275 at scale 2 is 12.75; an integer column takes 12 and posts nothing, unlike the bit
    // column below, which reports its cut.
    EXPECT_TRUE(Bind<TDW_SQL_SINTEGER>(Numeric(1275), integer, int16_t{2}).empty()) << "the fraction goes silently";
    EXPECT_EQ(12, integer);
    uint8_t tiny = 0;
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_SMALL)},
              Bind<TDW_SQL_UTINYINT>(Numeric(100000, 0), tiny, int16_t{2}));
    // 150 at scale 2 is 1.5, which a bit takes as 1.
    uint8_t bit = 0;
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_DOWN)}, Bind<TDW_SQL_BIT>(Numeric(150), bit, int16_t{2}));
    EXPECT_EQ(1, bit);

    char text[8];
    CToSqlFunctor<TDW_C_NUMERIC, TDW_SQL_VARCHAR> toText(2, 200);
    EXPECT_EQ(136, toText.GetCapacity());
    int64_t length = 0;
    OutcomeListener listener;
    const SQL_NUMERIC_STRUCT value = Numeric(12345, 0);
    // Five characters of "-123.45" would be "-123.", so the point is dropped and four remain, as
    // in the text fetches.
    CToSqlFunctor<TDW_C_NUMERIC, TDW_SQL_CHAR> shortText(2, 5);
    RunFunctor(shortText, value, text, length, listener);
    EXPECT_EQ(4, length);
    // Built with an explicit length because the text for a column is compared without relying on a
    // terminator.
    EXPECT_EQ("-123", std::string(text, 4));
    EXPECT_EQ(std::vector<Outcome>{TextCut()}, listener.m_posted);
    CToSqlFunctor<TDW_C_NUMERIC, TDW_SQL_WCHAR> wide(2, 200, ENC_UTF_16LE);
    EXPECT_EQ(274, wide.GetCapacity());

    TDWSecondInterval second;
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_DOWN)},
              Bind<TDW_SQL_INTERVAL_SECOND>(Numeric(12375), second, int16_t{10}, int16_t{2}, uint64_t{3}, int16_t{1}));
    // 12375 at scale 2 is 123.75. The leading precision of 3 takes 123, and one fraction digit
    // keeps the 7 and cuts the 5. With a leading precision of 2 the same value overflows below.
    EXPECT_EQ(123u, second.Second);
    EXPECT_EQ(7u, second.Fraction);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)},
              Bind<TDW_SQL_INTERVAL_SECOND>(Numeric(12375), second, int16_t{10}, int16_t{2}, uint64_t{2}, int16_t{1}));
    TDWSingleFieldInterval hour;
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_UP)},
              Bind<TDW_SQL_INTERVAL_HOUR>(Numeric(12345, 0), hour, int16_t{2}, uint64_t{5}));
    // The magnitude and the sign are kept apart, so -123.45 is stored as 123 with the negative
    // flag set.
    EXPECT_EQ(123u, hour.Value);
    EXPECT_TRUE(hour.IsNegative);
    // An extreme application scale is an overflow like any other.
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)},
              Bind<TDW_SQL_INTERVAL_DAY>(Numeric(0), hour, int16_t{-32768}, uint64_t{9}));
}

// ---- Through the converter factory ------------------------------------------

class ExactFactoryTest : public ::testing::Test
{
protected:
    // The info takes the addresses of the holders' parts and of the factory, so it must be
    // declared after them; members are built in the order of their declaration.
    ExactFactoryTest() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        // The factory and the info refer to each other, so this half of the link can be made only
        // once both exist.
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    // Hands a decimal to a column as its raw object bytes. The value ends with this method, so the
    // copied bytes must be complete in themselves.
    SqlData& Decimal(const char* in_text)
    {
        const TDWExactNumericType value = Exact(in_text);
        return m_holders.Value(SQL_DECIMAL, std::string(reinterpret_cast<const char*>(&value), sizeof(value)));
    }

    PlatformForConversions m_platform;
    FerrowTest::SqlToCHolders m_holders;
    FerrowTest::SilentListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
};

TEST_F(ExactFactoryTest, DecimalColumnsFetchAsTextAndAsNumericStructures)
{
    SqlData& value = Decimal("-12345678901234.5678");
    // The text has 20 characters and 24 bytes leave room for the terminator, so nothing is cut.
    std::vector<unsigned char> text(24, 0xAB);
    SqlCData& textBuffer = m_holders.Buffer(SQL_C_CHAR, text);
    AutoPtr<ISqlToCConverter> toText = m_factory.CreateNewSqlToCConverter(value, textBuffer, &m_listener);
    EXPECT_TRUE(toText->Convert(value, textBuffer).IsNull());
    // Reads up to the first null, so this also shows that the terminator was written over the
    // filler.
    EXPECT_EQ("-12345678901234.5678", std::string(reinterpret_cast<char*>(text.data())));
    EXPECT_EQ(20u, textBuffer.GetConvertedLength());

    std::vector<unsigned char> numeric(sizeof(SQL_NUMERIC_STRUCT), 0xAB);
    SqlCData& numericBuffer = m_holders.Buffer(SQL_C_NUMERIC, numeric);
    AutoPtr<ISqlToCConverter> toNumeric = m_factory.CreateNewSqlToCConverter(value, numericBuffer, &m_listener);
    AutoPtr<ConversionResult> result = toNumeric->Convert(value, numericBuffer);
    ASSERT_FALSE(result.IsNull()) << "the default scale 0 cuts the fraction";
    EXPECT_EQ(CONV_FRACTIONAL_TRUNCATION, result->GetConversionState());
    EXPECT_EQ(19u, numericBuffer.GetConvertedLength());
    SQL_NUMERIC_STRUCT fetched;
    std::memcpy(&fetched, numeric.data(), sizeof(fetched));
    // The sign byte is 0 for negative, and the magnitude below carries no sign.
    EXPECT_EQ(0, fetched.sign);
    EXPECT_EQ("12345678901234", DigitsOf(MagnitudeOf(fetched)));
}

TEST_F(ExactFactoryTest, IntegerColumnsFetchThroughTheFactory)
{
    // The column's data is the four bytes of the integer as they lie in memory, so the fetch has
    // to return the same bytes.
    int32_t integer = -7;
    SqlData& value = m_holders.Value(SQL_INTEGER, std::string(reinterpret_cast<const char*>(&integer), 4));
    std::vector<unsigned char> buffer(4, 0xAB);
    SqlCData& target = m_holders.Buffer(SQL_C_SLONG, buffer);
    AutoPtr<ISqlToCConverter> converter = m_factory.CreateNewSqlToCConverter(value, target, &m_listener);
    EXPECT_TRUE(converter->Convert(value, target).IsNull());
    int32_t fetched = 0;
    std::memcpy(&fetched, buffer.data(), 4);
    EXPECT_EQ(-7, fetched);
    EXPECT_EQ(4u, target.GetConvertedLength());
}

} // namespace
