// Integer to text in every form, digit counts, interval fields and sizes, hex
// text and pointer-carried values.
#include "Support/NumberConverter.h"
#include "Support/TypeConverter.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/VoidPtrConverter.h"

#include "number_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

using namespace Tavro::Support;
using NumberTesting::Capture;
using NC = NumberConverter;

namespace
{

template <class T>
std::string Expected(T in_value)
{
    // The unary plus promotes the char and short types to int, so that they are written as numbers
    // and never treated as characters.
    return std::to_string(+in_value);
}

// The empty fixture only carries the type, which the tests read back as TypeParam.
template <class T>
class IntegerText : public ::testing::Test
{
};

using IntegerTypes = ::testing::Types<signed char, short, int, long, long long, unsigned char, unsigned short,
                                      unsigned int, unsigned long, unsigned long long>;
// The list names types and not widths, so long and long long are both covered even where they have
// the same size and could hide a missing instantiation.
TYPED_TEST_SUITE(IntegerText, IntegerTypes);

TYPED_TEST(IntegerText, StringWideAndDigitCount)
{
    using T = TypeParam;
    const T min = std::numeric_limits<T>::min();
    const T max = std::numeric_limits<T>::max();
    // The values sit where the number of digits changes and at the ends of the range. Some do not
    // fit the narrow types and wrap: T(1000) is -24 for signed char, and T(-1) is the maximum of
    // each unsigned type. The expected text is therefore made from the converted value and not
    // from the literal.
    for (T value : {T(0), T(1), T(9), T(10), T(99), T(100), T(101), T(999), T(1000), min, max, T(max - 1),
                    T(min + 1), T(max / 10), T(max / 10 + 1), T(-1)})
    {
        const std::string expected = Expected(value);
        EXPECT_EQ(NC::ConvertToString<T>(value), expected);
        EXPECT_EQ(NC::ConvertToWString<T>(value).GetAsUTF8(), expected);
        // The sign is not a digit: "-128" has four characters and a count of three. The minimum is
        // the delicate input, as its magnitude does not fit into the same signed type.
        const size_t digits = expected.size() - (expected[0] == '-' ? 1 : 0);
        EXPECT_EQ(NC::GetNumberOfDigits<T>(value), digits) << expected;
    }
    // Every power of ten and its neighbours.
    for (unsigned long long power = 10; power != 0 && power <= static_cast<unsigned long long>(max); power *= 10)
    {
        // Around 100 the counts must be 2, 3 and 3, so a comparison that is off by one at a power
        // of ten shows up here.
        for (unsigned long long v : {power - 1, power, power + 1})
        {
            // The neighbour above can pass the maximum, and casting it would test some other,
            // wrapped number.
            if (v > static_cast<unsigned long long>(max))
            {
                continue;
            }
            const T value = static_cast<T>(v);
            EXPECT_EQ(NC::ConvertToString<T>(value), Expected(value));
            EXPECT_EQ(NC::GetNumberOfDigits<T>(value), Expected(value).size());
            if (std::is_signed<T>::value)
            {
                // The negation of a short or signed char is an int, hence the cast back. It cannot
                // overflow, since value is positive and the minimum lies one further from zero
                // than the maximum.
                const T negative = static_cast<T>(-value);
                EXPECT_EQ(NC::ConvertToString<T>(negative), Expected(negative));
                EXPECT_EQ(NC::GetNumberOfDigits<T>(negative), Expected(value).size());
            }
        }
        // 10^19 still fits unsigned long long, but ten times that wraps to a number that need not
        // be zero, and the loop condition would not notice. The check comes before the
        // multiplication for that reason.
        if (power > std::numeric_limits<unsigned long long>::max() / 10)
        {
            break;
        }
    }
}

TEST(IntegerText, NamedForms)
{
    EXPECT_EQ(NC::ConvertInt8ToString(-128), "-128");
    EXPECT_EQ(NC::ConvertInt16ToString(-32768), "-32768");
    // The 32-bit and 64-bit minima come from numeric_limits because a literal such as
    // -9223372036854775808 is a negated positive number, and that positive number does not fit
    // long long.
    EXPECT_EQ(NC::ConvertInt32ToString(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(NC::ConvertInt64ToString(std::numeric_limits<long long>::min()), "-9223372036854775808");
    EXPECT_EQ(NC::ConvertIntNativeToString(-1), "-1");
    EXPECT_EQ(NC::ConvertUInt8ToString(255), "255");
    EXPECT_EQ(NC::ConvertUInt16ToString(65535), "65535");
    EXPECT_EQ(NC::ConvertUInt32ToString(4294967295u), "4294967295");
    EXPECT_EQ(NC::ConvertUInt64ToString(std::numeric_limits<unsigned long long>::max()), "18446744073709551615");
    EXPECT_EQ(NC::ConvertUIntNativeToString(0), "0");

    EXPECT_EQ(NC::ConvertInt16ToWString(-7).GetAsUTF8(), "-7");
    EXPECT_EQ(NC::ConvertInt32ToWString(0), tavro_wstring(L"0"));
    EXPECT_EQ(NC::ConvertInt64ToWString(std::numeric_limits<long long>::min()).GetAsUTF8(), "-9223372036854775808");
    EXPECT_EQ(NC::ConvertIntNativeToWString(42).GetAsUTF8(), "42");
    EXPECT_EQ(NC::ConvertUInt16ToWString(65535).GetAsUTF8(), "65535");
    EXPECT_EQ(NC::ConvertUInt32ToWString(4294967295u).GetAsUTF8(), "4294967295");
    EXPECT_EQ(NC::ConvertUInt64ToWString(18446744073709551615ull).GetAsUTF8(), "18446744073709551615");
    EXPECT_EQ(NC::ConvertUIntNativeToWString(10).GetAsUTF8(), "10");
}

TEST(IntegerText, BufferFormWritesAtTheRightEnd)
{
    // A zero-filled field: the digit lands at the right, the zeros stay.
    char field[4] = {'0', '0', '0', '0'};
    // The length counts the NUL. It goes to index 3 and the digit to index 2, which is the address
    // returned. Reading from the start of the field instead gives the digit with its leading
    // zeros, "005".
    const char* first = NC::ConvertToString<int>(5, 4, field);
    EXPECT_EQ(first, field + 2);
    EXPECT_STREQ(field, "005");

    char full[6];
    // Five digits and the NUL fill the six bytes exactly, so the returned pointer is the start of
    // the buffer.
    EXPECT_STREQ(NC::ConvertToString<unsigned short>(65535, 6, full), "65535");
    EXPECT_EQ(NC::ConvertToString<unsigned short>(65535, 6, full), full);

    char signedField[12];
    std::memset(signedField, '#', sizeof signedField);
    // The longest int text has eleven characters with its sign, so twelve bytes are the least that
    // holds every int.
    const char* text = NC::ConvertToString<int>(std::numeric_limits<int>::min(), 12, signedField);
    EXPECT_EQ(text, signedField);
    EXPECT_STREQ(text, "-2147483648");

    char bytes[8];
    std::memset(bytes, '#', sizeof bytes);
    // The NUL is at index 7 and the digits at 3 to 6. Callers have to use the returned pointer,
    // since the start of the buffer still holds old bytes.
    EXPECT_STREQ(NC::ConvertUInt32ToString(1234u, 8, bytes), "1234");
    EXPECT_EQ(std::string(bytes, 3), "###") << "the bytes in front are not touched";
    EXPECT_STREQ(NC::ConvertToString<short>(-32768, 7, bytes), "-32768");
    // Zero needs a digit as well, so two bytes are the minimum for any number.
    EXPECT_STREQ(NC::ConvertToString<unsigned int>(0, 2, bytes), "0");
}

TEST(IntegerText, BufferFormRaisesWhenTheTextDoesNotFit)
{
    char buffer[16];
    // The message names the number that found no room.
    const auto expectNoRoom = [](const NumberTesting::RaisedError& in_raised, const std::string& in_number) {
        EXPECT_EQ(in_raised.type, "InvalidData");
        EXPECT_EQ(in_raised.key, "NumToStrConvFailed");
        EXPECT_EQ(in_raised.parameters, std::vector<std::string>{in_number});
    };
    // The digit and the NUL use up both bytes, which leaves nothing for the sign. The following
    // calls fail for want of a digit, and with length 0 there is no room even for the NUL.
    expectNoRoom(Capture([&] { NC::ConvertToString<int>(-5, 2, buffer); }), "-5");
    expectNoRoom(Capture([&] { NC::ConvertToString<int>(10, 2, buffer); }), "10");
    expectNoRoom(Capture([&] { NC::ConvertToString<int>(0, 1, buffer); }), "0");
    expectNoRoom(Capture([&] { NC::ConvertToString<int>(0, 0, buffer); }), "0");
    expectNoRoom(Capture([&] { NC::ConvertToString<unsigned short>(65535, 5, buffer); }), "65535");
    expectNoRoom(Capture([&] { NC::ConvertUInt32ToString(4294967295u, 10, buffer); }), "4294967295");
    // One byte more than in the failing call before it is enough: ten digits and the NUL.
    EXPECT_STREQ(NC::ConvertUInt32ToString(4294967295u, 11, buffer), "4294967295");

    // What was written before the room ran out stays: the NUL and the lowest
    // digits; the bytes beyond the length are not touched.
    const struct
    {
        // Digits are written from the lowest upwards, from right to left. For 12345 in four bytes
        // the NUL, 5, 4 and 3 are in place when the room runs out. For -123 all digits fit and
        // only the sign is missing, so the buffer looks like a valid 123; its content must not be
        // used after the error.
        int value;
        unsigned short length;
        const char* bytes; // the first 6 bytes afterwards
    } partial[] = {
        {12345, 4, "345\0##"},
        {-5, 2, "5\0####"},
        {-123, 4, "123\0##"},
        {7, 0, "######"},
    };
    for (const auto& c : partial)
    {
        std::memset(buffer, '#', sizeof buffer);
        expectNoRoom(Capture([&] { NC::ConvertToString<int>(c.value, c.length, buffer); }), std::to_string(c.value));
        // The expected bytes contain a NUL, so both strings are built with an explicit length;
        // otherwise the comparison would end there.
        EXPECT_EQ(std::string(buffer, 6), std::string(c.bytes, 6)) << c.value << " in " << c.length;
    }
}

TEST(IntegerTextDeath, NullBufferEndsTheProcess)
{
    // A null buffer ends the process and cannot be caught like the error for missing room.
    EXPECT_DEATH(NC::ConvertToString<int>(1, 4, nullptr), "io_buffer");
}

TEST(DigitTable, MarksTheTenDigits)
{
    // The index is a byte value from 0 to 255. Where char is signed, a character has to be cast to
    // unsigned before the lookup, or bytes from 128 up would give a negative index.
    for (int byte = 0; byte < 256; ++byte)
    {
        EXPECT_EQ(NC::s_isDigitLookupTable[byte], (byte >= '0' && byte <= '9') ? 1 : 0) << byte;
    }
}

class LeadingIntervalField : public ::testing::Test
{
protected:
    // The switch is static, so padding turned on in one test would otherwise change the fields
    // written in the next.
    void TearDown() override { ConversionUtilities::s_padIntervalLeadingField = false; }

    // The field written into a buffer pre-filled with '#', as
    // (offset of the first character, text).
    static std::pair<long, std::string> Field(unsigned value, bool negative, unsigned long long precision,
                                              unsigned short length)
    {
        // The buffer has exactly the given length, so the offset shows how far from its left end
        // the field begins.
        std::string buffer(length, '#');
        const char* first = GetLeadingIntervalField(value, negative, precision, &buffer[0], length);
        // The returned pointer points into the local buffer. The text up to the NUL is copied
        // before that buffer goes away.
        return {first - buffer.data(), std::string(first)};
    }
};

TEST_F(LeadingIntervalField, WithoutPadding)
{
    // Without padding the precision does not affect the text. In five bytes the NUL takes index 4
    // and the digit index 3; a sign moves the start to 2.
    EXPECT_EQ(Field(5, false, 3, 5), std::make_pair(3L, std::string("5")));
    EXPECT_EQ(Field(5, true, 3, 5), std::make_pair(2L, std::string("-5")));
    EXPECT_EQ(Field(12345, false, 3, 6), std::make_pair(0L, std::string("12345")));
}

TEST_F(LeadingIntervalField, WithPadding)
{
    ConversionUtilities::s_padIntervalLeadingField = true;
    // Zeros fill the field up to the precision and the sign goes in front of them, so it is not
    // counted: precision 3 gives "005" but "-005".
    EXPECT_EQ(Field(5, false, 3, 5), std::make_pair(1L, std::string("005")));
    EXPECT_EQ(Field(5, true, 3, 5), std::make_pair(0L, std::string("-005")));
    EXPECT_EQ(Field(0, false, 2, 4), std::make_pair(1L, std::string("00")));
    EXPECT_EQ(Field(12345, false, 3, 7), std::make_pair(1L, std::string("12345"))) << "never shortened";
    EXPECT_EQ(Field(12345, true, 3, 7), std::make_pair(0L, std::string("-12345")));
    // Digits that do not fit raise.
    std::string buffer(5, '#');
    // Five digits and the NUL need six bytes. This comes from the value itself, so it raises an
    // error that can be caught, unlike the broken preconditions in the death test below.
    EXPECT_EQ(Capture([&] { GetLeadingIntervalField(12345, false, 3, &buffer[0], 5); }).key, "NumToStrConvFailed");
}

TEST(LeadingIntervalFieldDeath, Preconditions)
{
    char buffer[8];
    // A sign, seven digits and the NUL would take nine bytes, and the buffer has eight. The value
    // 1 would fit easily, so it is the precision that is judged and not the number.
    EXPECT_DEATH(GetLeadingIntervalField(1, false, 7, buffer, 8), "in_leadingPrecision");
    EXPECT_DEATH(GetLeadingIntervalField(1, false, 2, nullptr, 8), "in_buffer");
    // Six digits and the NUL fill the seven bytes and leave no place for the sign. In contrast to
    // digits that do not fit, this ends the process.
    EXPECT_DEATH(GetLeadingIntervalField(123456, true, 2, buffer, 7), "Assertion Failed");
}

TEST(IntervalTextSize, EveryCIntervalType)
{
    // Leading precision 2 and fractional precision 6 (0 for the second column).
    const unsigned long long p = 2;
    // Each row pairs the computed sizes with the longest text of the type, for precision 2. "-99
    // 23:59" has nine characters, so the size for day to minute is ten.
    const struct
    {
        unsigned long long withFraction;
        unsigned long long withoutFraction;
        const char* longest;
    } expected[] = {
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY>(p, 0), "-99"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_HOUR>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_HOUR>(p, 0), "-99 23"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_MINUTE>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_MINUTE>(p, 0), "-99 23:59"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_HOUR>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_HOUR>(p, 0), "-99"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_HOUR_TO_MINUTE>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_HOUR_TO_MINUTE>(p, 0), "-99:59"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_MINUTE>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_MINUTE>(p, 0), "-99"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_MONTH>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_MONTH>(p, 0), "-99"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_YEAR>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_YEAR>(p, 0), "-99"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_YEAR_TO_MONTH>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_YEAR_TO_MONTH>(p, 0), "-99-11"},
    };
    for (const auto& e : expected)
    {
        // Text and NUL; types without seconds ignore the fraction.
        EXPECT_EQ(e.withFraction, std::strlen(e.longest) + 1) << e.longest;
        EXPECT_EQ(e.withoutFraction, std::strlen(e.longest) + 1) << e.longest;
    }

    const struct
    {
        unsigned long long withFraction;
        unsigned long long withoutFraction;
        const char* longestWithoutFraction;
    } seconds[] = {
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_SECOND>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_SECOND>(p, 0), "-99 23:59:59"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_HOUR_TO_SECOND>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_HOUR_TO_SECOND>(p, 0), "-99:59:59"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_MINUTE_TO_SECOND>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_MINUTE_TO_SECOND>(p, 0), "-99:59"},
        {ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_SECOND>(p, 6), ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_SECOND>(p, 0), "-99"},
    };
    for (const auto& e : seconds)
    {
        // With no fractional digits the decimal point is left out as well, so only the plain text
        // and the NUL remain.
        EXPECT_EQ(e.withoutFraction, std::strlen(e.longestWithoutFraction) + 1) << e.longestWithoutFraction;
        EXPECT_EQ(e.withFraction, std::strlen(e.longestWithoutFraction) + 1 + 7) << ".ffffff";
    }

    static_assert(ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_SECOND>(2, 0) == 13, "");
    static_assert(ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_SECOND>(2, 6) == 20, "");
    // A sign, nine year digits, "-11" and the NUL make 14; the fraction of 3 adds nothing. Using
    // static_assert also requires that the function can be evaluated at compile time.
    static_assert(ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_YEAR_TO_MONTH>(9, 3) == 14, "");
}

TEST(ConversionSwitches, Defaults)
{
    // The switches are process-wide, so these values hold only as long as every test that changes
    // one puts it back, as the fixtures do in TearDown.
    EXPECT_TRUE(ConversionUtilities::s_keepNumstringLeadingZero);
    EXPECT_FALSE(ConversionUtilities::s_numstringTruncateZero);
    EXPECT_FALSE(ConversionUtilities::s_padIntervalLeadingField);
    EXPECT_FALSE(ConversionUtilities::s_keepZeroTimestampFraction);
    EXPECT_FALSE(ConversionUtilities::s_keepZeroTimeFraction);
    EXPECT_FALSE(ConversionUtilities::s_UseStdlibStrtod);
}

TEST(HexText, ForwardAndReversed)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x0A, 0xFF};
    // Four bytes give eight digits, and the ninth place is for the NUL.
    char out[9] = {};
    TypeConverter::ConvertToHexString(bytes, 2, out, false);
    EXPECT_STREQ(out, "1234");
    TypeConverter::ConvertToHexString(bytes, 2, out, true);
    // Reversing changes the order of the bytes and not of the two digits within a byte: 12 34
    // becomes 3412 and not 4321.
    EXPECT_STREQ(out, "3412");
    std::memset(out, '#', 8);
    TypeConverter::ConvertToHexString(bytes, 4, out, false);
    // Letters are upper case, and a byte below 0x10 keeps its leading zero, as in "0A".
    EXPECT_EQ(std::string(out, 9), std::string("12340AFF") + '\0');
    std::memset(out, '#', 8);
    TypeConverter::ConvertToHexString(bytes, 0, out, true);
    // After an empty input the output is not a valid string unless the caller has terminated it
    // beforehand.
    EXPECT_EQ(out[0], '#') << "nothing written, no terminator";
}

TEST(VoidPtrValues, LowBits)
{
    // The low 16 bits are all ones, which reads as -1 signed and 65535 unsigned. Bit 16 is dropped
    // by the 16-bit forms and kept by the 32-bit one.
    void* const value = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1FFFF));
    EXPECT_EQ(VoidPtrConverter::GetInt16FromVoidPtr(value), -1);
    EXPECT_EQ(VoidPtrConverter::GetUInt16FromVoidPtr(value), 65535);
    EXPECT_EQ(VoidPtrConverter::GetInt32FromVoidPtr(value), 0x1FFFF);
    // Bit 32 is set to show that the 32-bit forms drop what lies above them and return 2. The
    // value needs a pointer of 64 bits.
    void* const wide = reinterpret_cast<void*>(static_cast<uintptr_t>((1ull << 32) + 2));
    EXPECT_EQ(VoidPtrConverter::GetInt32FromVoidPtr(wide), 2);
    EXPECT_EQ(VoidPtrConverter::GetUInt32FromVoidPtr(wide), 2u);
    void* const minusOne = reinterpret_cast<void*>(static_cast<uintptr_t>(-1));
    EXPECT_EQ(VoidPtrConverter::GetInt32FromVoidPtr(minusOne), -1);
    EXPECT_EQ(VoidPtrConverter::GetUInt32FromVoidPtr(minusOne), 4294967295u);
    // The handle form returns the pointer whole, including the high bit that the integer forms cut
    // off.
    EXPECT_EQ(VoidPtrConverter::GetHandleFromVoidPtr(wide), wide);
}

} // namespace
