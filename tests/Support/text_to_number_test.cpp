// Text parsed into integers, floating-point numbers, bits, exact numbers,
// GUIDs and bytes: each routine's table, run over narrow text and over the
// same text widened into UTF-16LE, UTF-32LE and UTF-16BE.

#include "text_conversion_testing.h"

#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace Tavro::Support;
using FerrowTest::OutcomeListener;
using FerrowTest::WideEncodings;
using FerrowTest::Widen;

namespace {

// The text of the value stored by the integer routine of T, or "-" when the
// routine left the target as it was.
template <class T>
std::string IntegerOutcome(const std::string& in_text, bool in_parameter, EncodingType in_encoding, bool in_wide,
                           OutcomeListener& io_listener)
{
    // A row that expects 77 as its value could not be told from an untouched target, so the table
    // must avoid that number.
    const T untouched = static_cast<T>(77);
    T value = untouched;
    if (in_wide)
    {
        const std::string wide = Widen(in_text, in_encoding);
        // In wide text the direction is chosen by the routine, the SQL one for a parameter and the
        // C one for a result. The narrow routine takes it as a flag.
        if (in_parameter)
        {
            StringTypesConversion::ConvertWCharToSqlNum(wide.data(), static_cast<int64_t>(wide.size()), in_encoding,
                                                        value, io_listener);
        }
        else
        {
            StringTypesConversion::ConvertWCharToCNum(wide.data(), static_cast<int64_t>(wide.size()), in_encoding,
                                                      value, io_listener);
        }
    }
    else
    {
        StringTypesConversion::StringToInteger(in_text.data(), in_text.size(), in_parameter, value, io_listener);
    }
    // The 8-bit types are promoted to int by std::to_string, so they print as numbers and not as
    // characters.
    return value == untouched ? "-" : std::to_string(value);
}

// Turns the type letter of a table row into the template argument. A letter without a case of its
// own ends up as unsigned 64 bits, so a mistyped letter would not be reported.
std::string RunInteger(char in_type, const std::string& in_text, bool in_parameter, EncodingType in_encoding,
                       bool in_wide, OutcomeListener& io_listener)
{
    switch (in_type)
    {
    case 'b':
        return IntegerOutcome<signed char>(in_text, in_parameter, in_encoding, in_wide, io_listener);
    case 'B':
        return IntegerOutcome<unsigned char>(in_text, in_parameter, in_encoding, in_wide, io_listener);
    case 's':
        return IntegerOutcome<short>(in_text, in_parameter, in_encoding, in_wide, io_listener);
    case 'S':
        return IntegerOutcome<unsigned short>(in_text, in_parameter, in_encoding, in_wide, io_listener);
    case 'i':
        return IntegerOutcome<int>(in_text, in_parameter, in_encoding, in_wide, io_listener);
    case 'I':
        return IntegerOutcome<unsigned int>(in_text, in_parameter, in_encoding, in_wide, io_listener);
    case 'l':
        return IntegerOutcome<long long>(in_text, in_parameter, in_encoding, in_wide, io_listener);
    default:
        return IntegerOutcome<unsigned long long>(in_text, in_parameter, in_encoding, in_wide, io_listener);
    }
}

TEST(TextToIntegerTest, TableOverEveryWidthBothDirectionsNarrowAndWide)
{
    // Lost fractional digits are 01S07 for a result and 22001 for a parameter, and the whole part
    // is stored either way; 12.00 loses nothing. A number out of range stores 0 with 22003,
    // whereas infinity, NaN and text that is no number leave the target alone. So 1e400 gives 0
    // while inf gives "-". Only blanks may surround the number: a tab is refused.
    const struct
    {
        const char* text;
        char type; // b B s S i I l L: signed and unsigned 8, 16, 32, 64 bits
        bool parameter;
        const char* value; // "-": the target left as it was
        // The mark after a code tells the side. For 22003, > is above the range and < below it.
        // For 01S07, v means that the stored value is lower than the text, as 42 for 42.7, and ^
        // that it is higher, as -42 for -42.7. A question mark goes with values that have no side,
        // such as NaN.
        const char* outcomes;
    } cases[] = {
        {"  42  ", 'i', false, "42", ""},
        {"42.7", 'i', false, "42", "01S07v"},
        {"42.7", 'i', true, "42", "22001"},
        {"-42.7", 'i', false, "-42", "01S07^"},
        {"12.00", 'i', true, "12", ""},
        {"1e3", 's', false, "1000", ""},
        {"+7", 'b', false, "7", ""},
        {"-0", 'B', false, "0", ""},
        {"0012", 'S', false, "12", ""},
        {"4294967295", 'I', false, "4294967295", ""},
        {"4294967296", 'I', false, "0", "22003>"},
        {"-1", 'B', false, "0", "22003<"},
        {"-0.5", 'B', false, "0", "01S07^"},
        {"127", 'b', false, "127", ""},
        {"128", 'b', false, "0", "22003>"},
        {"-128", 'b', false, "-128", ""},
        {"-129", 'b', true, "0", "22003<"},
        {"9223372036854775807", 'l', false, "9223372036854775807", ""},
        {"9223372036854775808", 'l', false, "0", "22003>"},
        {"-9223372036854775808", 'l', false, "-9223372036854775808", ""},
        {"18446744073709551615", 'L', false, "18446744073709551615", ""},
        {"18446744073709551616", 'L', false, "0", "22003>"},
        {"1e400", 'i', false, "0", "22003>"},
        {"1e-400", 'i', false, "0", "01S07v"},
        {"", 'i', false, "-", "22018"},
        {"    ", 'i', true, "-", "22018"},
        {"abc", 'i', false, "-", "22018"},
        {"1 2", 'i', false, "-", "22018"},
        {"\t1", 'i', false, "-", "22018"},
        {"0x10", 'i', false, "-", "22018"},
        {"inf", 'i', false, "-", "22003>"},
        {"-Infinity", 'l', false, "-", "22003<"},
        {"nan", 'i', true, "-", "22003?"},
    };
    for (const auto& c : cases)
    {
        // Run 0 is the narrow one and run n uses wide encoding n - 1, hence the bound that
        // includes the size of the list.
        for (int run = 0; run <= static_cast<int>(WideEncodings().size()); ++run)
        {
            const bool wide = run > 0;
            const EncodingType encoding = wide ? WideEncodings()[run - 1] : ENC_UTF_8;
            OutcomeListener listener;
            const std::string value = RunInteger(c.type, c.text, c.parameter, encoding, wide, listener);
            EXPECT_EQ(c.value, value) << "'" << c.text << "' as " << c.type << " in " << encoding;
            EXPECT_EQ(c.outcomes, listener.Outcomes()) << "'" << c.text << "' as " << c.type << " in " << encoding;
        }
    }
}

// The digit U+FF11 has the low byte 0x11, so it must be refused as a whole unit and not cut to a
// byte. Its literal is split on purpose: a hexadecimal escape takes every hexadecimal digit that
// follows it, so \xFF before a 2 would swallow it, and \0 before a 3 would become one octal
// escape.
TEST(TextToIntegerTest, WideTextBeyondOneByteIsNoNumber)
{
    // "1" as U+FF11 FULLWIDTH DIGIT ONE, then "23".
    const std::string fullWidth("\x11\xFF"
                                "2\0"
                                "3\0",
                                6);
    OutcomeListener listener;
    int value = 5;
    StringTypesConversion::ConvertWCharToCNum(fullWidth.data(), 6, ENC_UTF_16LE, value, listener);
    EXPECT_EQ("22018", listener.Outcomes());
    // The target keeps its old value when the text cannot be narrowed.
    EXPECT_EQ(5, value);

    // A long value narrows through a heap buffer, exactly as a short one.
    const std::string longText = std::string(300, ' ') + "123" + std::string(300, ' ');
    // 300 + 3 + 300 characters are 603, which makes 2412 bytes in UTF-32.
    const std::string wide = Widen(longText, ENC_UTF_32BE);
    listener.Clear();
    StringTypesConversion::ConvertWCharToSqlNum(wide.data(), static_cast<int64_t>(wide.size()), ENC_UTF_32BE, value,
                                                listener);
    EXPECT_EQ("", listener.Outcomes());
    EXPECT_EQ(123, value);
}

std::string ApproximateOutcome(const std::string& in_text, bool in_double, EncodingType in_encoding, bool in_wide,
                               OutcomeListener& io_listener, double& out_value)
{
    // The mark for an untouched target. -12345 is exact in float as well as in double, so it
    // compares equal after the float is widened.
    double asDouble = -12345.0;
    float asFloat = -12345.0f;
    // The routine takes an untyped target, and the flag in_double alone tells it how many bytes to
    // write. Pointer and flag must therefore be chosen by the same condition.
    void* target = in_double ? static_cast<void*>(&asDouble) : static_cast<void*>(&asFloat);
    int64_t length = 99;
    if (in_wide)
    {
        const std::string wide = Widen(in_text, in_encoding);
        StringTypesConversion::ConvertWCharToApproxNum(wide.data(), static_cast<int64_t>(wide.size()), in_encoding,
                                                       target, length, io_listener, in_double);
    }
    else
    {
        StringTypesConversion::ConvertCharToApproxNum(in_text.data(), in_text.size(), target, length, io_listener,
                                                      in_double);
    }
    // The length goes in as 99 and must come back so, whether the text was converted or refused.
    EXPECT_EQ(99, length) << "the routine leaves the length word";
    out_value = in_double ? asDouble : static_cast<double>(asFloat);
    return io_listener.Outcomes();
}

TEST(TextToApproximateTest, SpecialNamesRangesAndSubnormals)
{
    // Infinity may be written with any case and cut short, as Infin, but two letters are not
    // enough. Magnitudes below the normal range become 0 without an outcome: 4.9e-324 for double,
    // 1e-39 for float. A float is checked against its largest value before it is rounded, so
    // 3.4028235e38 is out of range although its nearest float is that maximum. Numbers out of
    // range leave the target alone, unlike in the integer table.
    const double inf = std::numeric_limits<double>::infinity();
    const double untouched = -12345.0;
    const struct
    {
        const char* text;
        bool isDouble;
        double value;
        const char* outcomes;
    } cases[] = {
        {"inf", true, inf, ""},
        {"Infin", true, inf, ""},
        {"INFINITY", true, inf, ""},
        {"-INF", true, -inf, ""},
        {"-inf", false, -inf, ""},
        {"in", true, untouched, "22018"},
        {"-in", true, untouched, "22018"},
        {"infinityx", true, untouched, "22018"},
        {" 2.5 ", true, 2.5, ""},
        {"-1.25e2", false, -125.0, ""},
        {"1e-400", true, 0.0, ""},
        {"4.9e-324", true, 0.0, ""},
        {"1e400", true, untouched, "22003>"},
        {"-1e400", true, untouched, "22003<"},
        {"1e39", false, untouched, "22003>"},
        {"-1e39", false, untouched, "22003<"},
        {"3.4028235e38", false, untouched, "22003>"},
        {"3.4028234663852886e38", false, static_cast<double>(std::numeric_limits<float>::max()), ""},
        {"1e-39", false, 0.0, ""},
        {"0.1", false, static_cast<double>(0.1f), ""},
        {"", true, untouched, "22018"},
        {"   ", false, untouched, "22018"},
        {"1.5x", true, untouched, "22018"},
        {"1 5", true, untouched, "22018"},
    };
    for (const auto& c : cases)
    {
        for (int run = 0; run <= static_cast<int>(WideEncodings().size()); ++run)
        {
            const bool wide = run > 0;
            const EncodingType encoding = wide ? WideEncodings()[run - 1] : ENC_UTF_8;
            OutcomeListener listener;
            double value = 0;
            // This call also fills value, so it has to run before the checks on value below.
            EXPECT_EQ(c.outcomes, ApproximateOutcome(c.text, c.isDouble, encoding, wide, listener, value))
                << "'" << c.text << "' in " << encoding;
            EXPECT_EQ(c.value, value) << "'" << c.text << "' in " << encoding;
            // Minus zero compares equal to zero, so the check of the value cannot see a wrong
            // sign; the sign bit has to be read.
            EXPECT_FALSE(std::signbit(value) && 0.0 == value) << "a flushed value is +0";
        }
    }

    OutcomeListener listener;
    double value = 0;
    // NaN is unequal to itself, so it cannot be a row of the table. The double is compared by its
    // bits, which also fixes the sign as positive, and the float only by being NaN.
    EXPECT_EQ("", ApproximateOutcome("nAn", true, ENC_UTF_8, false, listener, value));
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    EXPECT_EQ(0x7FF8000000000000ull, bits) << "the quiet NaN with the highest fraction bit only";
    EXPECT_EQ("", ApproximateOutcome("NaN", false, ENC_UTF_8, false, listener, value));
    EXPECT_TRUE(std::isnan(value));

    // Without a target the text is still checked.
    int64_t length = 8;
    listener.Clear();
    // The number too large for a double is reported even with no place to store it. The second
    // call, on a valid name, must add nothing, so a single outcome is left after both.
    StringTypesConversion::ConvertCharToApproxNum("1e999", 5, nullptr, length, listener, true);
    StringTypesConversion::ConvertCharToApproxNum("inf", 3, nullptr, length, listener, true);
    EXPECT_EQ("22003>", listener.Outcomes());
}

TEST(TextToBitTest, NumberToBitRuleAndBlankTextAsOutOfRange)
{
    // Values from 0 up to but not including 2 are cut to a bit, with 01S07 if a fraction is lost:
    // 1.5 gives 1, and 2 is out of range. Anything below zero is out of range, even -0.5, which
    // the integer routines would cut to 0. Blank text, infinity and NaN are 22003 without a side,
    // while text that is no number is 22018.
    const struct
    {
        const char* text;
        int value; // -1: not written
        const char* outcomes;
    } cases[] = {
        {"1", 1, ""},          {" 1 ", 1, ""},        {"0", 0, ""},           {"0.0", 0, ""},
        {"1.000", 1, ""},      {"0.5", 0, "01S07v"},  {"1.5", 1, "01S07v"},   {"2", -1, "22003>"},
        {"1e1", -1, "22003>"}, {"-1", -1, "22003<"},  {"-0.5", -1, "22003<"}, {"", -1, "22003?"},
        {"  ", -1, "22003?"},  {"inf", -1, "22003?"}, {"NaN", -1, "22003?"},  {"a", -1, "22018"},
        {"1 0", -1, "22018"},
    };
    for (const auto& c : cases)
    {
        for (int run = 0; run <= static_cast<int>(WideEncodings().size()); ++run)
        {
            const bool wide = run > 0;
            const EncodingType encoding = wide ? WideEncodings()[run - 1] : ENC_UTF_8;
            OutcomeListener listener;
            // Neither 0 nor 1, so it shows whether the bit was written.
            uint8_t bit = 0xEE;
            if (wide)
            {
                const std::string text = Widen(c.text, encoding);
                StringTypesConversion::ConvertWCharToBit(text.data(), static_cast<int64_t>(text.size()), encoding, bit,
                                                         listener);
            }
            else
            {
                StringTypesConversion::ConvertCharToBit(c.text, std::strlen(c.text), bit, listener);
            }
            EXPECT_EQ(c.outcomes, listener.Outcomes()) << "'" << c.text << "' in " << encoding;
            EXPECT_EQ(c.value < 0 ? 0xEE : c.value, bit) << "'" << c.text << "' in " << encoding;
        }
    }
}

// NUMERIC and DECIMAL alike: fractional digits beyond the scale are cut
// toward zero with 01S07, whole digits beyond the precision are 22003.
TEST(TextToExactNumericTest, NumericAndDecimalAreHeldToPrecisionAndScaleAlike)
{
    // Precision minus scale is the room for whole digits. With 5 and 2 that is three, so 12345.67
    // is refused and 999.995 is cut to 999.99; rounding would have made it 1000.00, which does not
    // fit. With 1 and 2 no whole digit fits, so 5 is refused. A result shorter than the scale is
    // filled up, 12.3 becoming 12.30 at scale 2.
    const struct
    {
        const char* text;
        bool numeric; // else DECIMAL
        int16_t precision;
        int16_t scale;
        const char* value; // the stored value's text, "-" when nothing was stored
        const char* outcomes;
    } cases[] = {
        {"12.345", true, 10, 2, "12.34", "01S07v"},   {"12.345", false, 10, 2, "12.34", "01S07v"},
        {"-12.345", false, 10, 2, "-12.34", "01S07^"}, {"-12.345", true, 10, 2, "-12.34", "01S07^"},
        {"1.239", false, 5, 2, "1.23", "01S07v"},      {"1.239", true, 5, 2, "1.23", "01S07v"},
        {"12345.67", false, 5, 2, "-", "22003>"},      {"12345.67", true, 5, 2, "-", "22003>"},
        {"-12345.67", false, 5, 2, "-", "22003<"},     {"999.995", false, 5, 2, "999.99", "01S07v"},
        {"12.3", true, 3, 1, "12.3", ""},              {"12.3", false, 10, 2, "12.30", ""},
        {"123.4", true, 3, 1, "-", "22003>"},          {"123.4", false, 3, 1, "-", "22003>"},
        {"-123.4", true, 3, 1, "-", "22003<"},         {"-123.4", false, 3, 1, "-", "22003<"},
        {"12.30", true, 3, 1, "12.3", ""},             {" 1e2 ", true, 5, 0, "100", ""},
        {"5", true, 1, 2, "-", "22003>"},              {"5", false, 1, 2, "-", "22003>"},
        {"", true, 10, 2, "-", "22018"},               {"abc", false, 10, 2, "-", "22018"},
        {"Infinity", true, 10, 2, "-", "22003>"},      {"-inf", false, 10, 2, "-", "22003<"},
        {"nan", false, 10, 2, "-", "22003?"},
    };
    for (const auto& c : cases)
    {
        for (int run = 0; run <= static_cast<int>(WideEncodings().size()); ++run)
        {
            const bool wide = run > 0;
            const EncodingType encoding = wide ? WideEncodings()[run - 1] : ENC_UTF_8;
            OutcomeListener listener;
            // The 7 is what a refused row must still hold. No row expects 7 as a value.
            TDWExactNumericType value(7);
            const std::string text = wide ? Widen(c.text, encoding) : std::string(c.text);
            bool converted = false;
            // The SQL type is a template argument, so it cannot come from the row directly. The
            // four branches pair the two types with narrow and wide text.
            if (c.numeric && wide)
            {
                converted = StringTypesConversion::ConvertCWCharToSqlExactNumeric<TDW_SQL_NUMERIC>(
                    text.data(), static_cast<int64_t>(text.size()), encoding, c.precision, c.scale, value, listener);
            }
            else if (wide)
            {
                converted = StringTypesConversion::ConvertCWCharToSqlExactNumeric<TDW_SQL_DECIMAL>(
                    text.data(), static_cast<int64_t>(text.size()), encoding, c.precision, c.scale, value, listener);
            }
            else if (c.numeric)
            {
                converted = StringTypesConversion::ConvertCCharToSqlExactNumeric<TDW_SQL_NUMERIC>(
                    text.data(), text.size(), c.precision, c.scale, value, listener);
            }
            else
            {
                converted = StringTypesConversion::ConvertCCharToSqlExactNumeric<TDW_SQL_DECIMAL>(
                    text.data(), text.size(), c.precision, c.scale, value, listener);
            }
            EXPECT_EQ(c.outcomes, listener.Outcomes()) << "'" << c.text << "' in " << encoding;
            // The return value must agree with the stored value: true when something was stored,
            // also after a truncation, and false when the row was refused.
            EXPECT_EQ(std::string("-") != c.value, converted);
            EXPECT_EQ(std::string("-") == c.value ? "7" : c.value, value.ToString(true)) << "'" << c.text << "'";
        }
    }

    // The bounds of the text without its blanks come back.
    TDWExactNumericType value;
    OutcomeListener listener;
    const char text[] = "  -1.5 ";
    const char* first = nullptr;
    const char* last = nullptr;
    // The text has 7 characters with the number at positions 2 to 5. The first pointer comes back
    // at position 2 and the last at 6, one past the final digit.
    EXPECT_TRUE(StringTypesConversion::DoConvertCharToSqlExactNumeric(text, 7, value, listener, &first, &last));
    EXPECT_EQ(text + 2, first);
    EXPECT_EQ(text + 6, last);
    EXPECT_EQ("-1.5", value.ToString(true));
}

TEST(TextToGuidTest, EscapeBracesAndBareFormsGiveOneGuid)
{
    const std::string bare = "12345678-9abc-DEF0-0123-456789abcdef";
    TDWGuid expected;
    // The reference value is read from the bare form, so the rows check that the spellings agree
    // with one another and do not check the byte layout.
    expected.Set(bare.data(), bare.size(), true);
    // Blanks are accepted around each of the three forms tested with them or without, but not
    // between the closing quote and the brace. The word guid must be in lower case and the quotes
    // single. One digit too few or too many refuses the text.
    const struct
    {
        std::string text;
        bool valid;
    } cases[] = {
        {bare, true},
        {"  " + bare + "  ", true},
        {"{" + bare + "}", true},
        {"{guid '" + bare + "'}", true},
        {" {guid '" + bare + "'} ", true},
        {"{GUID '" + bare + "'}", false},
        {"{guid '" + bare + "' }", false},
        {"{guid \"" + bare + "\"}", false},
        {bare.substr(1), false},
        {bare + "0", false},
        {"", false},
        {"   ", false},
        {"{}", false},
    };
    for (const auto& c : cases)
    {
        for (int run = 0; run <= static_cast<int>(WideEncodings().size()); ++run)
        {
            const bool wide = run > 0;
            const EncodingType encoding = wide ? WideEncodings()[run - 1] : ENC_UTF_8;
            OutcomeListener listener;
            // Left at its default value, which a refused text must not change. The length likewise
            // stays at 3 and becomes the size of the GUID only on success.
            TDWGuid guid;
            int64_t length = 3;
            const std::string text = wide ? Widen(c.text, encoding) : c.text;
            if (wide)
            {
                StringTypesConversion::ConvertWCharToSqlGuid(text.data(), static_cast<int64_t>(text.size()), encoding,
                                                             &guid, length, listener);
            }
            else
            {
                StringTypesConversion::ConvertCharToSqlGuid(text.data(), text.size(), &guid, length, listener);
            }
            EXPECT_EQ(c.valid ? "" : "22003?", listener.Outcomes()) << "'" << c.text << "' in " << encoding;
            EXPECT_EQ(c.valid ? static_cast<int64_t>(sizeof(TDWGuid)) : 3, length) << "'" << c.text << "'";
            EXPECT_EQ(c.valid ? expected : TDWGuid(), guid) << "'" << c.text << "'";
        }
    }
}

// What one conversion left behind: the bytes written, the length word and the outcomes, kept
// together so that a test can compare them one by one.
struct HexOutcome
{
    std::string bytes;
    int64_t length;
    std::string outcomes;
};

// The length word goes in as the room and comes back as the number of bytes, so in_room starts off
// outcome.length. The target has 16 bytes, and a caller must not offer more room than that.
HexOutcome ConvertHex(const std::string& in_text, int64_t in_room, bool in_reportFullLength = false,
                      EncodingType in_encoding = ENC_UTF_8, bool in_wide = false)
{
    // The fill byte marks what was not written. The bytes are counted up to the first 0x5A, so
    // expected data must not contain that value.
    std::string target(16, '\x5A');
    HexOutcome outcome{std::string(), in_room, std::string()};
    OutcomeListener listener;
    if (in_wide)
    {
        const std::string wide = Widen(in_text, in_encoding);
        StringTypesConversion::ConvertCWCharToSqlBinary(wide.data(), static_cast<int64_t>(wide.size()), in_encoding,
                                                        &target[0], outcome.length, in_reportFullLength, listener);
    }
    else
    {
        StringTypesConversion::ConvertHexaStringToBinary(in_text.data(), in_text.size(), &target[0], outcome.length,
                                                         in_reportFullLength, listener);
    }
    // With no fill byte left, all 16 bytes were written.
    const size_t written = target.find_first_of('\x5A') == std::string::npos ? 16 : target.find('\x5A');
    outcome.bytes = target.substr(0, written);
    outcome.outcomes = listener.Outcomes();
    return outcome;
}

TEST(TextToBinaryTest, HexadecimalTextIntoAParameterIsWholeOrRefused)
{
    // Two digits make a byte, after an optional 0x in either case. An odd last digit is dropped
    // without an outcome, so ABC gives AB alone, yet it is still checked, and ABZ is refused.
    // Blanks are accepted only after the digits. Five bytes into a room of four are refused with
    // 22001, a length of 0 and nothing written, so a parameter is never stored in part.
    const struct
    {
        const char* text;
        int64_t room;
        const char* bytes;
        int64_t length;
        const char* outcomes;
    } cases[] = {
        {"0x0A1b", 10, "\x0A\x1B", 2, ""},
        {"0X0a1B", 2, "\x0A\x1B", 2, ""},
        {"ABC", 10, "\xAB", 1, ""},
        {"0A1B   ", 10, "\x0A\x1B", 2, ""},
        {"", 10, "", 0, ""},
        {"0x", 10, "", 0, "22018"},
        {"0A1G", 10, "", 0, "22018"},
        {"ABZ", 10, "", 0, "22018"},
        {"0A 1B", 10, "", 0, "22018"},
        {" 0A1B", 10, "", 0, "22018"},
        {"0A\t1B", 10, "", 0, "22018"},
        {"0102030405", 4, "", 0, "22001"},
        {"0102030405", 5, "\x01\x02\x03\x04\x05", 5, ""},
    };
    for (const auto& c : cases)
    {
        for (int run = 0; run <= static_cast<int>(WideEncodings().size()); ++run)
        {
            const bool wide = run > 0;
            const EncodingType encoding = wide ? WideEncodings()[run - 1] : ENC_UTF_8;
            const HexOutcome outcome = ConvertHex(c.text, c.room, false, encoding, wide);
            // The expected bytes are built with an explicit length, so their count comes from the
            // row and not from a terminator.
            EXPECT_EQ(std::string(c.bytes, static_cast<size_t>(std::max<int64_t>(c.length, 0))), outcome.bytes)
                << "'" << c.text << "' in " << encoding;
            EXPECT_EQ(c.length, outcome.length) << "'" << c.text << "' in " << encoding;
            EXPECT_EQ(c.outcomes, outcome.outcomes) << "'" << c.text << "' in " << encoding;
        }
    }

    // The value is still too long for the room of 4. With the flag set, the length tells the 5
    // bytes needed, where the table has 0 for the same text.
    EXPECT_EQ(5, ConvertHex("0102030405", 4, true).length) << "the full length when asked for";

    // Without a target the text is only checked, and the length left.
    OutcomeListener listener;
    int64_t length = 9;
    // The listener is shared by both calls: valid digits must leave it empty, so the 22018 after
    // the second call comes from the Z. The 9 in the length word must survive both calls.
    StringTypesConversion::ConvertHexaStringToBinary("0A1B", 4, nullptr, length, false, listener);
    EXPECT_EQ("", listener.Outcomes());
    StringTypesConversion::ConvertHexaStringToBinary("0A1Z", 4, nullptr, length, false, listener);
    EXPECT_EQ("22018", listener.Outcomes());
    EXPECT_EQ(9, length);

    // The third unit is U+0131, whose low byte is the digit 1. Cut to bytes, the text would read
    // 0A1 and be accepted, so the refusal shows that whole units are checked.
    const std::string beyondOneByte("0\0A\0\x31\x01", 6);
    listener.Clear();
    std::string target(4, '\0');
    // The room for this call. A refused text must turn it into 0, unlike a call without a target,
    // which leaves the length alone.
    length = 4;
    StringTypesConversion::ConvertCWCharToSqlBinary(beyondOneByte.data(), 6, ENC_UTF_16LE, &target[0], length, false,
                                                    listener);
    EXPECT_EQ("22018", listener.Outcomes());
    EXPECT_EQ(0, length);
}

} // namespace
