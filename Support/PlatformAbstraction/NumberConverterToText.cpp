// Integer to decimal text. Digits are written from the right, two at a time
// from a table of the hundred digit pairs, into a stack buffer or straight into
// the caller's buffer; nothing is allocated apart from the returned string.
#include "Support/NumberConverter.h"

#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/Tavro.h"
#include "Tools/pow10.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace {

constexpr char s_digitPairs[] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

// Longest text of any 64-bit integer: a sign and 20 digits.
constexpr size_t INTEGER_TEXT_BUFFER = 24;

// The widest unsigned type needed for T's magnitude: 32-bit arithmetic for the
// narrow types, which divides faster.
template <class T>
using MagnitudeType = typename std::conditional<(sizeof(T) <= 4), uint32_t, uint64_t>::type;

template <class T>
constexpr bool IsNegative(T in_value)
{
    if constexpr (std::is_signed<T>::value)
    {
        return in_value < 0;
    }
    else
    {
        (void)in_value;
        return false;
    }
}

template <class T>
MagnitudeType<T> MagnitudeOf(T in_value)
{
    using M = MagnitudeType<T>;
    if (IsNegative(in_value))
    {
        // Widen first, then negate unsigned: the minimum has no positive twin.
        return static_cast<M>(0u - static_cast<M>(in_value));
    }
    return static_cast<M>(in_value);
}

// Writes the digits of in_value so that they end just before in_end and
// returns the first digit.
template <class M>
char* WriteDigits(M in_value, char* in_end)
{
    char* position = in_end;
    if (in_value < 10)
    {
        *--position = static_cast<char>('0' + in_value);
        return position;
    }
    for (;;)
    {
        position -= 2;
        std::memcpy(position, s_digitPairs + 2 * (in_value % 100), 2);
        if (in_value <= 999)
        {
            break;
        }
        in_value /= 100;
    }
    if (const M last = in_value / 100)
    {
        *--position = static_cast<char>('0' + last);
    }
    return position;
}

// The text of any integer ending just before in_end (which must have
// INTEGER_TEXT_BUFFER bytes in front of it); returns its first character.
template <class T>
char* WriteInteger(T in_value, char* in_end)
{
    char* first = WriteDigits(MagnitudeOf(in_value), in_end);
    if (IsNegative(in_value))
    {
        *--first = '-';
    }
    return first;
}

template <class T>
std::string IntegerToString(T in_value)
{
    char buffer[INTEGER_TEXT_BUFFER];
    char* const end = buffer + sizeof buffer;
    const char* first = WriteInteger(in_value, end);
    return std::string(first, static_cast<size_t>(end - first));
}

template <class T>
tavro_wstring IntegerToWString(T in_value)
{
    char buffer[INTEGER_TEXT_BUFFER];
    char* const end = buffer + sizeof buffer;
    const char* first = WriteInteger(in_value, end);
    return tavro_wstring(first, static_cast<int32_t>(end - first), ENC_UTF_8);
}

// Comparisons only: no division.
unsigned char CountDigits(uint64_t in_magnitude)
{
    unsigned char digits = 1;
    for (std::size_t i = 1; i < tavro_pow10_u64.size(); ++i)
    {
        const uint64_t power = tavro_pow10_u64[i];
        if (in_magnitude < power)
        {
            break;
        }
        ++digits;
    }
    return digits;
}

// The writer works right to left and stops when the room runs out: what it
// had put down stays, that is the NUL and as many of the lowest digits as fit
// in front of it.
template <class M>
void WriteDigitsThatFit(M in_magnitude, unsigned short in_length, char* io_buffer)
{
    if (0 == in_length)
    {
        return;
    }
    char digits[INTEGER_TEXT_BUFFER];
    char* const end = digits + sizeof digits;
    const char* first = WriteDigits(in_magnitude, end);
    const size_t room = in_length - 1u;
    const size_t count = std::min(room, static_cast<size_t>(end - first));
    std::memcpy(io_buffer + room - count, end - count, count);
    io_buffer[room] = '\0';
}

// The message names the number that found no room.
template <class T>
[[noreturn]] void RaiseDoesNotFit(T in_value)
{
    TAVROTHROW(NumberConversionInvalidDataException(
        LocalizableDiagnostic(SUPPORT_ERROR, tavro_wstring(L"NumToStrConvFailed"), {IntegerToWString(in_value)})));
}

} // namespace

// ---- To std::string ---------------------------------------------------------

std::string NumberConverter::ConvertInt8ToString(signed char in_value)
{
    return IntegerToString(in_value);
}
std::string NumberConverter::ConvertInt16ToString(short in_value)
{
    return IntegerToString(in_value);
}
std::string NumberConverter::ConvertInt32ToString(int in_value)
{
    return IntegerToString(in_value);
}
std::string NumberConverter::ConvertInt64ToString(long long in_value)
{
    return IntegerToString(in_value);
}
std::string NumberConverter::ConvertIntNativeToString(long in_value)
{
    return IntegerToString(in_value);
}
std::string NumberConverter::ConvertUInt8ToString(unsigned char in_value)
{
    return IntegerToString(in_value);
}
std::string NumberConverter::ConvertUInt16ToString(unsigned short in_value)
{
    return IntegerToString(in_value);
}
std::string NumberConverter::ConvertUInt32ToString(unsigned int in_value)
{
    return IntegerToString(in_value);
}
std::string NumberConverter::ConvertUInt64ToString(unsigned long long in_value)
{
    return IntegerToString(in_value);
}
std::string NumberConverter::ConvertUIntNativeToString(unsigned long in_value)
{
    return IntegerToString(in_value);
}

template <class T>
std::string NumberConverter::ConvertToString(T in_value)
{
    static_assert(std::is_integral<T>::value, "integer types only");
    return IntegerToString(in_value);
}

// ---- Into a caller's buffer -------------------------------------------------

template <class T>
char* NumberConverter::ConvertToString(T in_value, unsigned short in_length, char* io_buffer)
{
    static_assert(std::is_integral<T>::value, "integer types only");
    TAVRO_ASSERT(io_buffer);

    const auto magnitude = MagnitudeOf(in_value);
    const size_t needed = CountDigits(magnitude) + (IsNegative(in_value) ? 1u : 0u) + 1u;
    if (needed > in_length)
    {
        WriteDigitsThatFit(magnitude, in_length, io_buffer);
        RaiseDoesNotFit(in_value);
    }
    char* const end = io_buffer + in_length - 1;
    *end = '\0';
    char* first = WriteDigits(magnitude, end);
    if (IsNegative(in_value))
    {
        *--first = '-';
    }
    return first;
}

char* NumberConverter::ConvertUInt32ToString(unsigned int in_value, unsigned short in_length, char* io_buffer)
{
    return ConvertToString<unsigned int>(in_value, in_length, io_buffer);
}

// ---- To tavro_wstring -------------------------------------------------------

tavro_wstring NumberConverter::ConvertInt16ToWString(short in_value)
{
    return IntegerToWString(in_value);
}
tavro_wstring NumberConverter::ConvertInt32ToWString(int in_value)
{
    return IntegerToWString(in_value);
}
tavro_wstring NumberConverter::ConvertInt64ToWString(long long in_value)
{
    return IntegerToWString(in_value);
}
tavro_wstring NumberConverter::ConvertIntNativeToWString(long in_value)
{
    return IntegerToWString(in_value);
}
tavro_wstring NumberConverter::ConvertUInt16ToWString(unsigned short in_value)
{
    return IntegerToWString(in_value);
}
tavro_wstring NumberConverter::ConvertUInt32ToWString(unsigned int in_value)
{
    return IntegerToWString(in_value);
}
tavro_wstring NumberConverter::ConvertUInt64ToWString(unsigned long long in_value)
{
    return IntegerToWString(in_value);
}
tavro_wstring NumberConverter::ConvertUIntNativeToWString(unsigned long in_value)
{
    return IntegerToWString(in_value);
}

template <class T>
tavro_wstring NumberConverter::ConvertToWString(T in_value)
{
    static_assert(std::is_integral<T>::value, "integer types here; float and double are specialised");
    return IntegerToWString(in_value);
}

// ---- Digit count ------------------------------------------------------------

template <class T>
unsigned char NumberConverter::GetNumberOfDigits(T in_value)
{
    static_assert(std::is_integral<T>::value, "integer types only");
    return CountDigits(MagnitudeOf(in_value));
}

// Every integer type a caller may name.
#define FERROW_NUMBER_CONVERTER_INTEGER_FORMS(T)                                                   \
    template std::string NumberConverter::ConvertToString<T>(T);                                    \
    template char* NumberConverter::ConvertToString<T>(T, unsigned short, char*);                   \
    template tavro_wstring NumberConverter::ConvertToWString<T>(T);                                 \
    template unsigned char NumberConverter::GetNumberOfDigits<T>(T);

FERROW_NUMBER_CONVERTER_INTEGER_FORMS(signed char)
FERROW_NUMBER_CONVERTER_INTEGER_FORMS(short)
FERROW_NUMBER_CONVERTER_INTEGER_FORMS(int)
FERROW_NUMBER_CONVERTER_INTEGER_FORMS(long)
FERROW_NUMBER_CONVERTER_INTEGER_FORMS(long long)
FERROW_NUMBER_CONVERTER_INTEGER_FORMS(unsigned char)
FERROW_NUMBER_CONVERTER_INTEGER_FORMS(unsigned short)
FERROW_NUMBER_CONVERTER_INTEGER_FORMS(unsigned int)
FERROW_NUMBER_CONVERTER_INTEGER_FORMS(unsigned long)
FERROW_NUMBER_CONVERTER_INTEGER_FORMS(unsigned long long)

#undef FERROW_NUMBER_CONVERTER_INTEGER_FORMS

} // namespace Support
} // namespace Tavro
