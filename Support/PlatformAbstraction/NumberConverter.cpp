// Text to integer. One scanner serves every width and both text shapes
// (NUL-terminated and counted); it reads each byte once, tests digits by
// arithmetic and detects overflow with two comparisons per digit.
//
// The magnitude is accumulated unsigned, against the largest magnitude the
// sign allows (for a negative value one more than the maximum), and nothing is
// accumulated once the value is known to be out of range: the scan only goes
// on to tell a bad character (strict) from the end of the number.
#include "Support/NumberConverter.h"

#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"

#include <limits>
#include <type_traits>
#include <vector>

namespace Tavro {
namespace Support {

namespace {

[[noreturn]] void RaiseInvalidText(const tavro_wstring& in_text)
{
    TAVROTHROW(NumberConversionInvalidDataException(
        LocalizableDiagnostic(SUPPORT_ERROR, tavro_wstring(L"StrToNumConvFailed"), std::vector<tavro_wstring>{in_text})));
}

[[noreturn]] void RaiseOutOfRange(const wchar_t* in_key, const tavro_wstring& in_text)
{
    TAVROTHROW(NumberConversionOutOfRangeException(
        LocalizableDiagnostic(SUPPORT_ERROR, tavro_wstring(in_key), std::vector<tavro_wstring>{in_text})));
}

// A text that ends at its first NUL. The error parameter is built from the
// narrow text in the application encoding, or in the given one.
struct TerminatedText
{
    const char* begin;
    EncodingType encoding;

    bool AtEnd(const char* in_position) const { return *in_position == '\0'; }

    // Whether two bytes can be read at in_position. A digit is no NUL, so the
    // byte after it exists.
    bool HasTwo(const char* in_position) const
    {
        return static_cast<unsigned>(static_cast<unsigned char>(*in_position) - '0') <= 9;
    }

    tavro_wstring Whole() const
    {
        return ENC_INVALID == encoding ? tavro_wstring(begin) : tavro_wstring(begin, -1, encoding);
    }
};

// Exactly in_length bytes; a NUL among them is an ordinary non-digit.
struct CountedText
{
    const char* begin;
    const char* end;

    bool AtEnd(const char* in_position) const { return in_position == end; }

    bool HasTwo(const char* in_position) const { return end - in_position >= 2; }

    tavro_wstring Whole() const
    {
        const int length = tavro_number_cast_throw<int, unsigned long>(
            static_cast<unsigned long>(end - begin), "Orig", __FILE__, __LINE__);
        return tavro_wstring(begin, length);
    }
};

// The value of a negative number of magnitude in_magnitude, which is at most
// the magnitude of T's minimum. Computed without a signed overflow.
template <class T, class U>
T NegateMagnitude(U in_magnitude)
{
    if (0 == in_magnitude)
    {
        return 0;
    }
    return static_cast<T>(-static_cast<T>(in_magnitude - 1) - 1);
}

template <class T, class Text>
[[noreturn]] void RaiseRange(bool in_isNegative, const Text& in_text)
{
    RaiseOutOfRange(in_isNegative ? L"StrToNumConvFailedUnderflow" : L"StrToNumConvFailedOverflow", in_text.Whole());
}

// Called once the value is known to be out of range: the rest of the text only
// decides which error is raised.
template <class T, class Text>
[[noreturn]] void FinishOutOfRange(const char* in_position, const Text& in_text, bool in_isNegative, bool in_strict)
{
    for (; !in_text.AtEnd(in_position); ++in_position)
    {
        const unsigned digit = static_cast<unsigned char>(*in_position) - static_cast<unsigned>('0');
        if (digit > 9)
        {
            if (in_strict)
            {
                RaiseInvalidText(in_text.Whole());
            }
            break;
        }
    }
    RaiseRange<T>(in_isNegative, in_text);
}

template <class T, class Text>
T StringToInteger(const Text& in_text, bool in_strict)
{
    static_assert(std::is_integral<T>::value, "integer types only");
    using U = typename std::make_unsigned<T>::type;
    constexpr U maxPositive = static_cast<U>(std::numeric_limits<T>::max());
    constexpr U maxNegative = std::is_signed<T>::value ? static_cast<U>(maxPositive + 1u) : 0;

    const char* position = in_text.begin;
    bool isNegative = false;
    if (!in_text.AtEnd(position))
    {
        if ('+' == *position)
        {
            ++position;
        }
        else if ('-' == *position)
        {
            if (!std::is_signed<T>::value)
            {
                RaiseOutOfRange(L"StrToNumConvFailedUnsigned", in_text.Whole());
            }
            isNegative = true;
            ++position;
        }
    }
    if (in_text.AtEnd(position))
    {
        if (in_strict)
        {
            RaiseInvalidText(in_text.Whole());
        }
        return 0;
    }

    const U limit = isNegative ? maxNegative : maxPositive;
    const U cutoff = static_cast<U>(limit / 10u);
    const unsigned lastDigit = static_cast<unsigned>(limit % 10u);

    U magnitude = 0;
    // Two digits per step while the result cannot leave the range: this
    // halves the chain of dependent multiplications.
    const U pairCutoff = static_cast<U>((limit - 99u) / 100u);
    while (in_text.HasTwo(position) && magnitude <= pairCutoff)
    {
        const unsigned high = static_cast<unsigned char>(position[0]) - static_cast<unsigned>('0');
        const unsigned low = static_cast<unsigned char>(position[1]) - static_cast<unsigned>('0');
        if (high > 9 || low > 9)
        {
            break;
        }
        magnitude = static_cast<U>(magnitude * 100u + (high * 10u + low));
        position += 2;
    }
    for (; !in_text.AtEnd(position); ++position)
    {
        const unsigned digit = static_cast<unsigned char>(*position) - static_cast<unsigned>('0');
        if (digit > 9)
        {
            if (in_strict)
            {
                RaiseInvalidText(in_text.Whole());
            }
            break;
        }
        if (magnitude >= cutoff && (magnitude > cutoff || digit > lastDigit))
        {
            FinishOutOfRange<T>(position + 1, in_text, isNegative, in_strict);
        }
        magnitude = static_cast<U>(magnitude * 10u + digit);
    }
    return isNegative ? NegateMagnitude<T>(magnitude) : static_cast<T>(magnitude);
}

template <class T>
T ParseTerminated(const char* in_strValue, bool in_strict, EncodingType in_encoding = ENC_INVALID)
{
    TAVRO_ASSERT(in_strValue);
    return StringToInteger<T>(TerminatedText{in_strValue, in_encoding}, in_strict);
}

template <class T>
T ParseCounted(const char* in_strValue, unsigned long in_length, bool in_strict)
{
    TAVRO_ASSERT(in_strValue);
    if (0 == in_length)
    {
        RaiseInvalidText(tavro_wstring(""));
    }
    return StringToInteger<T>(CountedText{in_strValue, in_strValue + in_length}, in_strict);
}

// Wide text is parsed as UTF-8 up to its first NUL; the error parameter is
// decoded back from that UTF-8.
template <class T>
T ParseWide(const tavro_wstring& in_text, bool in_strict)
{
    const std::string utf8 = in_text.GetAsAnsiString(ENC_UTF_8);
    return ParseTerminated<T>(utf8.c_str(), in_strict, ENC_UTF_8);
}

} // namespace

const unsigned char NumberConverter::s_isDigitLookupTable[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x10
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x20
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, // 0x30: '0' to '9'
    // 0x40 to 0xFF: zero.
};

// Int8
signed char NumberConverter::ConvertStringToInt8(const char* in_text, unsigned long in_length, bool in_strict)
{
    return ParseCounted<signed char>(in_text, in_length, in_strict);
}
signed char NumberConverter::ConvertStringToInt8(const std::string& in_text, bool in_strict)
{
    return ParseTerminated<signed char>(in_text.c_str(), in_strict);
}
signed char NumberConverter::ConvertWStringToInt8(const tavro_wstring& in_text, bool in_strict)
{
    return ParseWide<signed char>(in_text, in_strict);
}

// Int16
short NumberConverter::ConvertStringToInt16(const char* in_text, unsigned long in_length, bool in_strict)
{
    return ParseCounted<short>(in_text, in_length, in_strict);
}
short NumberConverter::ConvertStringToInt16(const std::string& in_text, bool in_strict)
{
    return ParseTerminated<short>(in_text.c_str(), in_strict);
}
short NumberConverter::ConvertWStringToInt16(const tavro_wstring& in_text, bool in_strict)
{
    return ParseWide<short>(in_text, in_strict);
}

// Int32
int NumberConverter::ConvertStringToInt32(const char* in_text, bool in_strict)
{
    return ParseTerminated<int>(in_text, in_strict);
}
int NumberConverter::ConvertStringToInt32(const char* in_text, unsigned long in_length, bool in_strict)
{
    return ParseCounted<int>(in_text, in_length, in_strict);
}
int NumberConverter::ConvertStringToInt32(const std::string& in_text, bool in_strict)
{
    return ParseTerminated<int>(in_text.c_str(), in_strict);
}
int NumberConverter::ConvertWStringToInt32(const tavro_wstring& in_text, bool in_strict)
{
    return ParseWide<int>(in_text, in_strict);
}

// Int64 and IntNative
long long NumberConverter::ConvertStringToInt64(const char* in_text, unsigned long in_length, bool in_strict)
{
    return ParseCounted<long long>(in_text, in_length, in_strict);
}
long long NumberConverter::ConvertStringToInt64(const std::string& in_text, bool in_strict)
{
    return ParseTerminated<long long>(in_text.c_str(), in_strict);
}
long long NumberConverter::ConvertWStringToInt64(const tavro_wstring& in_text, bool in_strict)
{
    return ParseWide<long long>(in_text, in_strict);
}
long NumberConverter::ConvertWStringToIntNative(const tavro_wstring& in_text, bool in_strict)
{
    static_assert(sizeof(long) == sizeof(long long), "the native integer is 64 bits wide");
    return static_cast<long>(ParseWide<long long>(in_text, in_strict));
}

// UInt8
unsigned char NumberConverter::ConvertStringToUInt8(const char* in_text, unsigned long in_length, bool in_strict)
{
    return ParseCounted<unsigned char>(in_text, in_length, in_strict);
}
unsigned char NumberConverter::ConvertStringToUInt8(const std::string& in_text, bool in_strict)
{
    return ParseTerminated<unsigned char>(in_text.c_str(), in_strict);
}
unsigned char NumberConverter::ConvertWStringToUInt8(const tavro_wstring& in_text, bool in_strict)
{
    return ParseWide<unsigned char>(in_text, in_strict);
}

// UInt16
unsigned short NumberConverter::ConvertStringToUInt16(const char* in_text, bool in_strict)
{
    return ParseTerminated<unsigned short>(in_text, in_strict);
}
unsigned short NumberConverter::ConvertStringToUInt16(const char* in_text, unsigned long in_length, bool in_strict)
{
    return ParseCounted<unsigned short>(in_text, in_length, in_strict);
}
unsigned short NumberConverter::ConvertStringToUInt16(const std::string& in_text, bool in_strict)
{
    return ParseTerminated<unsigned short>(in_text.c_str(), in_strict);
}
unsigned short NumberConverter::ConvertWStringToUInt16(const tavro_wstring& in_text, bool in_strict)
{
    return ParseWide<unsigned short>(in_text, in_strict);
}

// UInt32
unsigned int NumberConverter::ConvertStringToUInt32(const char* in_text, unsigned long in_length, bool in_strict)
{
    return ParseCounted<unsigned int>(in_text, in_length, in_strict);
}
unsigned int NumberConverter::ConvertStringToUInt32(const std::string& in_text, bool in_strict)
{
    return ParseTerminated<unsigned int>(in_text.c_str(), in_strict);
}
unsigned int NumberConverter::ConvertWStringToUInt32(const tavro_wstring& in_text, bool in_strict)
{
    return ParseWide<unsigned int>(in_text, in_strict);
}

// UInt64 and UIntNative
unsigned long long NumberConverter::ConvertStringToUInt64(const char* in_text,
                                                          unsigned long in_length,
                                                          bool in_strict)
{
    return ParseCounted<unsigned long long>(in_text, in_length, in_strict);
}
unsigned long long NumberConverter::ConvertStringToUInt64(const std::string& in_text, bool in_strict)
{
    return ParseTerminated<unsigned long long>(in_text.c_str(), in_strict);
}
unsigned long long NumberConverter::ConvertWStringToUInt64(const tavro_wstring& in_text, bool in_strict)
{
    return ParseWide<unsigned long long>(in_text, in_strict);
}
unsigned long NumberConverter::ConvertStringToUIntNative(const std::string& in_text, bool in_strict)
{
    return static_cast<unsigned long>(ParseTerminated<unsigned long long>(in_text.c_str(), in_strict));
}
unsigned long NumberConverter::ConvertWStringToUIntNative(const tavro_wstring& in_text, bool in_strict)
{
    return static_cast<unsigned long>(ParseWide<unsigned long long>(in_text, in_strict));
}

} // namespace Support
} // namespace Tavro
