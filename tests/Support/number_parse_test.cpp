// Text to integer: limits of every width, signs, blanks, strict against
// lenient, the three text shapes, and random round trips.
#include "Support/NumberConverter.h"

#include "number_testing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <random>
#include <string>

using namespace Tavro::Support;
using NumberTesting::Capture;
using NumberTesting::RaisedError;
using NumberTesting::Raises;
using NC = NumberConverter;

namespace
{

// The entries of one width: counted text, std::string (NUL-terminated) and
// wide text.
template <class T>
struct Api;

// Gives each integer type the same three static functions, so that Parse can pick an entry by
// Shape and the typed tests need no code per width. Name is pasted onto both ConvertStringTo and
// ConvertWStringTo: Int8 yields ConvertStringToInt8 and ConvertWStringToInt8. The typed tests then
// compare accepted values directly and hand rejected texts to Raises, which checks error class,
// key and the reported text.
#define FERROW_TEST_API(T, Name)                                                                                  \
    template <>                                                                                                   \
    struct Api<T>                                                                                                 \
    {                                                                                                             \
        static T Counted(const char* t, unsigned long n, bool s) { return NC::ConvertStringTo##Name(t, n, s); } \
        static T String(const std::string& t, bool s) { return NC::ConvertStringTo##Name(t, s); }                \
        static T Wide(const tavro_wstring& t, bool s) { return NC::ConvertWStringTo##Name(t, s); }               \
    };

// Api is only declared in general, so a type added to IntegerTypes needs a line here too, or
// Parse<T> won't compile for it.
FERROW_TEST_API(signed char, Int8)
FERROW_TEST_API(short, Int16)
FERROW_TEST_API(int, Int32)
FERROW_TEST_API(long long, Int64)
FERROW_TEST_API(unsigned char, UInt8)
FERROW_TEST_API(unsigned short, UInt16)
FERROW_TEST_API(unsigned int, UInt32)
FERROW_TEST_API(unsigned long long, UInt64)
#undef FERROW_TEST_API

enum class Shape
{
    Counted,
    String,
    Wide
};

// The counted shape passes all bytes with their length, while the std::string entry stops at a
// NUL. The wide shape decodes in_text as UTF-8 first, so test texts must be valid UTF-8 to come
// back unchanged in an error parameter.
template <class T>
T Parse(Shape in_shape, const std::string& in_text, bool in_strict)
{
    switch (in_shape)
    {
    case Shape::Counted:
        return Api<T>::Counted(in_text.data(), in_text.size(), in_strict);
    case Shape::String:
        return Api<T>::String(in_text, in_strict);
    case Shape::Wide:
        return Api<T>::Wide(tavro_wstring(in_text.c_str(), static_cast<int32_t>(in_text.size()), ENC_UTF_8),
                            in_strict);
    }
    // No Shape enumerator gets here; the line only gives every path a return value.
    return 0;
}

template <class T>
std::string Text(T in_value)
{
    // Unary plus promotes the narrow types to int, so a signed char of 127 becomes "127" and not a
    // character.
    return std::to_string(+in_value);
}

// The decimal text one past a limit: the limits end in 5, 7 or 8.
std::string OnePast(std::string in_limit)
{
    // No carry is needed because no limit ends in 9: "127" becomes "128". For a negative limit the
    // same step moves away from zero, "-128" to "-129". The text is a copy, so the caller's limit
    // stays as it was.
    ++in_limit.back();
    return in_limit;
}

template <class T>
class IntegerLimits : public ::testing::Test
{
};

using IntegerTypes = ::testing::Types<signed char, short, int, long long, unsigned char, unsigned short, unsigned int,
                                      unsigned long long>;
TYPED_TEST_SUITE(IntegerLimits, IntegerTypes);

TYPED_TEST(IntegerLimits, AcceptedTextsInEveryShapeAndMode)
{
    using T = TypeParam;
    const T max = std::numeric_limits<T>::max();
    const T min = std::numeric_limits<T>::min();
    // Twenty leading zeros before the maximum make up to 40 digits for unsigned long long, so
    // overflow has to be judged by value and not by digit count. The negative rows turn into plain
    // "0" and "1" for unsigned types, where any minus sign raises.
    const struct
    {
        std::string text;
        T value;
    } cases[] = {
        {"0", 0},
        {"123", 123},
        {"+123", 123},
        {Text(max), max},
        {"+" + Text(max), max},
        {Text(min), min},
        {std::string(20, '0') + "42", 42},
        {std::string(20, '0') + Text(max), max},
        {std::is_signed<T>::value ? "-0" : "0", 0},
        {std::is_signed<T>::value ? "-1" : "1", static_cast<T>(std::is_signed<T>::value ? -1 : 1)},
    };
    for (const auto& c : cases)
    {
        for (Shape shape : {Shape::Counted, Shape::String, Shape::Wide})
        {
            for (bool strict : {true, false})
            {
                SCOPED_TRACE(c.text + " shape " + std::to_string(static_cast<int>(shape)) +
                             (strict ? " strict" : " lenient"));
                EXPECT_EQ(Parse<T>(shape, c.text, strict), c.value);
            }
        }
    }
}

TYPED_TEST(IntegerLimits, OnePastTheLimitsRaisesInBothModes)
{
    using T = TypeParam;
    const std::string max = Text(std::numeric_limits<T>::max());
    for (Shape shape : {Shape::Counted, Shape::String, Shape::Wide})
    {
        for (bool strict : {true, false})
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (strict ? " strict" : " lenient"));
            // For signed char these are "128", "1270", forty nines and "+128". The forty nines go
            // far beyond 64 bits, so an accumulator that wrapped could not pass as a small valid
            // number. The error must carry the text whole, with its plus sign.
            for (const std::string& text : {OnePast(max), max + "0", std::string(40, '9'), "+" + OnePast(max)})
            {
                EXPECT_TRUE(Raises([&] { Parse<T>(shape, text, strict); }, "StrToNumConvFailedOverflow", text));
            }
            // This is an ordinary branch, not if constexpr, so both sides must compile for every
            // type.
            if (std::is_signed<T>::value)
            {
                const std::string min = Text(std::numeric_limits<T>::min());
                for (const std::string& text : {OnePast(min), min + "0", "-" + std::string(40, '9')})
                {
                    EXPECT_TRUE(Raises([&] { Parse<T>(shape, text, strict); }, "StrToNumConvFailedUnderflow", text));
                }
            }
            else
            {
                // A minus sign before an unsigned number, whatever follows.
                for (const std::string& text : {std::string("-5"), std::string("-0"), std::string("-"), std::string("-x"), "-" + max})
                {
                    // The minus sign decides before anything after it is looked at: "-0" raises
                    // although its value would fit, and "-x" gets this key even in strict mode,
                    // not the one for foreign bytes.
                    EXPECT_TRUE(Raises([&] { Parse<T>(shape, text, strict); }, "StrToNumConvFailedUnsigned", text));
                }
            }
        }
    }
}

TYPED_TEST(IntegerLimits, ForeignBytesStrictAgainstLenient)
{
    using T = TypeParam;
    // Lenient reading takes an optional sign and the digits up to the first foreign byte, and
    // gives 0 when there are none: "4x2" is 4, "0x10" stops at the x, and " 42" stops at once
    // since blanks are not skipped. Expected values must fit signed char, the narrowest type here.
    const struct
    {
        std::string text;
        T lenient;
    } cases[] = {
        {" 42", 0},   {"42 ", 42}, {"4x2", 4},  {"12.5", 12}, {"1e3", 1}, {"++1", 0},
        {"+-1", 0},   {"x", 0},    {"+", 0},    {"0x10", 0},  {"1,000", 1},
        {"\xEF\xBC\x91", 0}, // a full-width digit one
    };
    for (const auto& c : cases)
    {
        for (Shape shape : {Shape::Counted, Shape::String, Shape::Wide})
        {
            SCOPED_TRACE(c.text + " shape " + std::to_string(static_cast<int>(shape)));
            EXPECT_TRUE(Raises([&] { Parse<T>(shape, c.text, true); }, "StrToNumConvFailed", c.text));
            EXPECT_EQ(Parse<T>(shape, c.text, false), c.lenient);
        }
    }
    // Unsigned types are left out because a lone "-" raises the unsigned error there in both
    // modes, as the limits test checks.
    if (std::is_signed<T>::value)
    {
        for (Shape shape : {Shape::Counted, Shape::String, Shape::Wide})
        {
            EXPECT_TRUE(Raises([&] { Parse<T>(shape, "-", true); }, "StrToNumConvFailed", "-"));
            EXPECT_EQ(Parse<T>(shape, "-", false), 0);
            EXPECT_EQ(Parse<T>(shape, "-7x", false), -7);
        }
    }
}

TYPED_TEST(IntegerLimits, OverflowBeforeAForeignByte)
{
    // Strict: the foreign byte wins. Lenient: the overflow seen before the
    // stop is still raised.
    using T = TypeParam;
    // For signed char the text is "128x5". A strict parse can't raise as soon as 128 overflows; it
    // has to read on, since the x turns the result into a conversion failure. A lenient parse
    // stops at the x and reports the overflow.
    const std::string text = OnePast(Text(std::numeric_limits<T>::max())) + "x5";
    for (Shape shape : {Shape::Counted, Shape::String, Shape::Wide})
    {
        EXPECT_TRUE(Raises([&] { Parse<T>(shape, text, true); }, "StrToNumConvFailed", text));
        EXPECT_TRUE(Raises([&] { Parse<T>(shape, text, false); }, "StrToNumConvFailedOverflow", text));
    }
}

TEST(IntegerParse, EmptyTextByShape)
{
    // Counted: length 0 raises in both modes, with an empty parameter.
    for (bool strict : {true, false})
    {
        // The length alone counts here: the bytes "123" are there but must be neither read nor
        // reported.
        EXPECT_TRUE(Raises([&] { NC::ConvertStringToInt32("123", 0, strict); }, "StrToNumConvFailed", ""));
        EXPECT_TRUE(Raises([&] { NC::ConvertStringToUInt64("", 0, strict); }, "StrToNumConvFailed", ""));
    }
    // NUL-terminated, std::string and wide (also the null wide string).
    EXPECT_TRUE(Raises([] { NC::ConvertStringToInt32("", true); }, "StrToNumConvFailed", ""));
    // Unlike counted text of length 0, an empty terminated text gives 0 in lenient mode, so moving
    // a caller from one entry to the other changes what it sees.
    EXPECT_EQ(NC::ConvertStringToInt32("", false), 0);
    EXPECT_TRUE(Raises([] { NC::ConvertStringToInt64(std::string(), true); }, "StrToNumConvFailed", ""));
    EXPECT_EQ(NC::ConvertStringToInt64(std::string(), false), 0);
    for (const tavro_wstring& text : {tavro_wstring(), tavro_wstring(L"")})
    {
        EXPECT_TRUE(Raises([&] { NC::ConvertWStringToInt16(text, true); }, "StrToNumConvFailed", ""));
        EXPECT_EQ(NC::ConvertWStringToUInt32(text, false), 0u);
    }
}

TEST(IntegerParse, EmbeddedNul)
{
    // Counted text: the NUL is an ordinary foreign byte.
    const char bytes[] = {'1', '2', '\0', '3'};
    EXPECT_EQ(NC::ConvertStringToInt32(bytes, 4, false), 12);
    const RaisedError raised = Capture([&] { NC::ConvertStringToInt32(bytes, 4, true); });
    EXPECT_EQ(raised.key, "StrToNumConvFailed");
    ASSERT_EQ(raised.parameters.size(), 1u);
    // The expected text is built with its length, because a string made from the pointer alone
    // would end after "12".
    EXPECT_EQ(raised.parameters[0], std::string(bytes, 4));

    // std::string ends at its first NUL.
    const std::string text("12\0" "34", 5);
    // Strict mode accepts this because the "34" behind the NUL is never seen. The literal is split
    // in two since "\034" would be read as a single octal escape.
    EXPECT_EQ(NC::ConvertStringToInt32(text, true), 12);
    EXPECT_EQ(NC::ConvertStringToUInt16(text, false), 12);
}

TEST(IntegerParse, TheRemainingEntries)
{
    EXPECT_EQ(NC::ConvertStringToInt32("-2147483648", true), std::numeric_limits<int>::min());
    EXPECT_EQ(NC::ConvertStringToUInt16("65535", true), 65535);
    // Lenient mode forgives foreign bytes, not range: 65536 must raise and not wrap to 0.
    EXPECT_TRUE(Raises([] { NC::ConvertStringToUInt16("65536", false); }, "StrToNumConvFailedOverflow", "65536"));
    // The native entries are held to the limits of long and unsigned long; these literals fit only
    // where long has 64 bits.
    EXPECT_EQ(NC::ConvertWStringToIntNative(L"-9223372036854775808", true), std::numeric_limits<long>::min());
    EXPECT_EQ(NC::ConvertStringToUIntNative(std::string("18446744073709551615"), true),
              std::numeric_limits<unsigned long>::max());
    EXPECT_EQ(NC::ConvertWStringToUIntNative(L"18446744073709551615", true),
              std::numeric_limits<unsigned long>::max());
    EXPECT_TRUE(Raises([] { NC::ConvertWStringToUIntNative(L"18446744073709551616", true); },
                       "StrToNumConvFailedOverflow", "18446744073709551616"));
}

TEST(IntegerParse, NonAsciiErrorParameterSurvivesTheRoundTrip)
{
    // The wide entries report the text as it was given.
    const tavro_wstring text(L"12\u00E9");
    const RaisedError raised = Capture([&] { NC::ConvertWStringToInt32(text, true); });
    ASSERT_EQ(raised.parameters.size(), 1u);
    // U+00E9 is the two bytes C3 A9 in UTF-8, so a narrowing that kept one byte per character
    // would fail here.
    EXPECT_EQ(raised.parameters[0], "12\xC3\xA9");
}

TEST(IntegerParseDeath, NullTextEndsTheProcess)
{
    // The check ends the process in both modes and is not a conversion error, so callers can't
    // catch it. The pattern is matched against what the dying child process prints to stderr.
    EXPECT_DEATH(NC::ConvertStringToInt32(static_cast<const char*>(nullptr), true), "in_strValue");
    EXPECT_DEATH(NC::ConvertStringToInt64(nullptr, 3, false), "in_strValue");
}

// Random values of every magnitude: to text, compared with to_chars, and back.
TEST(IntegerRoundTrip, RandomInt64AndUInt64)
{
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 200000; ++i)
    {
        // Without the shift nearly all values would have 19 or 20 digits. Dropping 0 to 63 bits
        // spreads the lengths: a shift of 60 leaves 0 to 15.
        const unsigned shift = static_cast<unsigned>(random() % 64);
        const unsigned long long bits = random() >> shift;
        const long long value = static_cast<long long>(bits) * ((random() & 1) ? 1 : -1);

        // The longest value takes 20 characters with its sign. to_chars writes no terminator, so
        // the string is built from the returned end pointer.
        char expected[32];
        const auto end = std::to_chars(expected, expected + sizeof expected, value).ptr;
        const std::string text = NC::ConvertInt64ToString(value);
        ASSERT_EQ(text, std::string(expected, end));
        ASSERT_EQ(NC::ConvertStringToInt64(text.data(), text.size(), true), value);
        ASSERT_EQ(NC::ConvertStringToInt64(text, true), value);

        const std::string unsignedText = NC::ConvertUInt64ToString(bits);
        ASSERT_EQ(NC::ConvertStringToUInt64(unsignedText, true), bits) << unsignedText;
        ASSERT_EQ(unsignedText, std::to_string(bits));

        // The cast keeps the low 32 bits, so large values also yield varied int inputs. c_str()
        // sends them through the const char* entry, which the lines above don't use.
        const int narrow = static_cast<int>(value);
        ASSERT_EQ(NC::ConvertStringToInt32(NC::ConvertInt32ToString(narrow).c_str(), true), narrow);
    }
}

} // namespace
