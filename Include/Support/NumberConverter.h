#pragma once

// The one place where machine numbers become decimal text and back. Every
// operation is static, keeps no state, takes no lock and ignores the C
// library's locale: the decimal point is always '.', whatever setlocale says.
//
// Text to number
//   Integers: an optional sign and decimal digits, nothing else (no blanks, no
//   point, no exponent). The strict flag: true raises at the first byte that
//   does not belong; false stops there and returns what was read (0 when no
//   digit was read). Whatever the mode:
//     - a minus sign before an unsigned number raises
//       NumberConversionOutOfRangeException "StrToNumConvFailedUnsigned";
//     - a value beyond the type raises NumberConversionOutOfRangeException
//       "StrToNumConvFailedOverflow" / "StrToNumConvFailedUnderflow";
//     - text that is not a number (strict) raises
//       NumberConversionInvalidDataException "StrToNumConvFailed".
//   The single message parameter is the offending text. A counted text of
//   length 0 raises "StrToNumConvFailed" in both modes. std::string and
//   tavro_wstring arguments are parsed up to their first NUL (wide text as
//   UTF-8).
//
//   Floating point: "INFINITY", "-INFINITY" (and their prefixes of three
//   letters or more, any case) and "NaN" (any case) are the special values;
//   anything else must be one decimal number filling the whole text (see
//   Tools/atod.h for the accepted form). Results are correctly rounded. A
//   lenient failure yields 0 and sets *out_failed when given.
//
// Number to text
//   Integers: decimal text without leading zeros, "-" for negative values. The
//   buffer forms (value, length, buffer) write the text right-aligned so that
//   it ends just before a NUL at buffer[length - 1], leave the bytes in front
//   untouched and return the first character; text that does not fit raises
//   NumberConversionInvalidDataException "NumToStrConvFailed" naming the
//   number. Fill a field of w bytes with '0' and pass length w + 1 to get a
//   zero-padded field.
//   Floating point: at most 7 (float) or 15 (double) significant digits,
//   exponents of three digits ("1e+020"), and "NaN", "INFINITY", "-INFINITY".

#include "Support/tavro_wstring.h"

#include <cstddef>
#include <string>

namespace Tavro {
namespace Support {

class NumberConverter
{
public:
    // 1 for the bytes '0' to '9', 0 for every other byte (index as unsigned).
    static const unsigned char s_isDigitLookupTable[256];

    // ---- Text to integer -------------------------------------------------

    static signed char ConvertStringToInt8(const char* in_text, unsigned long in_length, bool in_strict);
    static signed char ConvertStringToInt8(const std::string& in_text, bool in_strict);
    static signed char ConvertWStringToInt8(const tavro_wstring& in_text, bool in_strict);

    static short ConvertStringToInt16(const char* in_text, unsigned long in_length, bool in_strict);
    static short ConvertStringToInt16(const std::string& in_text, bool in_strict);
    static short ConvertWStringToInt16(const tavro_wstring& in_text, bool in_strict);

    static int ConvertStringToInt32(const char* in_text, bool in_strict);
    static int ConvertStringToInt32(const char* in_text, unsigned long in_length, bool in_strict);
    static int ConvertStringToInt32(const std::string& in_text, bool in_strict);
    static int ConvertWStringToInt32(const tavro_wstring& in_text, bool in_strict);

    static long long ConvertStringToInt64(const char* in_text, unsigned long in_length, bool in_strict);
    static long long ConvertStringToInt64(const std::string& in_text, bool in_strict);
    static long long ConvertWStringToInt64(const tavro_wstring& in_text, bool in_strict);

    static long ConvertWStringToIntNative(const tavro_wstring& in_text, bool in_strict);

    static unsigned char ConvertStringToUInt8(const char* in_text, unsigned long in_length, bool in_strict);
    static unsigned char ConvertStringToUInt8(const std::string& in_text, bool in_strict);
    static unsigned char ConvertWStringToUInt8(const tavro_wstring& in_text, bool in_strict);

    static unsigned short ConvertStringToUInt16(const char* in_text, bool in_strict);
    static unsigned short ConvertStringToUInt16(const char* in_text, unsigned long in_length, bool in_strict);
    static unsigned short ConvertStringToUInt16(const std::string& in_text, bool in_strict);
    static unsigned short ConvertWStringToUInt16(const tavro_wstring& in_text, bool in_strict);

    static unsigned int ConvertStringToUInt32(const char* in_text, unsigned long in_length, bool in_strict);
    static unsigned int ConvertStringToUInt32(const std::string& in_text, bool in_strict);
    static unsigned int ConvertWStringToUInt32(const tavro_wstring& in_text, bool in_strict);

    static unsigned long long ConvertStringToUInt64(const char* in_text, unsigned long in_length, bool in_strict);
    static unsigned long long ConvertStringToUInt64(const std::string& in_text, bool in_strict);
    static unsigned long long ConvertWStringToUInt64(const tavro_wstring& in_text, bool in_strict);

    static unsigned long ConvertStringToUIntNative(const std::string& in_text, bool in_strict);
    static unsigned long ConvertWStringToUIntNative(const tavro_wstring& in_text, bool in_strict);

    // ---- Text to floating point -----------------------------------------

    // T is float or double. out_failed (may be null) is set to false on entry
    // and to true when a lenient conversion failed; an overflow to infinity is
    // a success.
    template <class T>
    static T ConvertStringToFloatingPoint(const char* in_text,
                                          unsigned long in_length,
                                          bool in_strict,
                                          bool* out_failed = nullptr);

    // The whole UTF-8 text of the string; an empty or null string gives 0.
    static float ConvertWStringToSingle(const tavro_wstring& in_text, bool in_strict);
    static double ConvertWStringToDouble(const tavro_wstring& in_text, bool in_strict);

    // ---- Integer to std::string ------------------------------------------

    static std::string ConvertInt8ToString(signed char in_value);
    static std::string ConvertInt16ToString(short in_value);
    static std::string ConvertInt32ToString(int in_value);
    static std::string ConvertInt64ToString(long long in_value);
    static std::string ConvertIntNativeToString(long in_value);
    static std::string ConvertUInt8ToString(unsigned char in_value);
    static std::string ConvertUInt16ToString(unsigned short in_value);
    static std::string ConvertUInt32ToString(unsigned int in_value);
    static std::string ConvertUInt64ToString(unsigned long long in_value);
    static std::string ConvertUIntNativeToString(unsigned long in_value);

    // Any integer type (signed char to unsigned long long).
    template <class T>
    static std::string ConvertToString(T in_value);

    // ---- Integer into a caller's buffer (see above) -----------------------

    // Any integer type; the usual ones are short, int, unsigned short and
    // unsigned int.
    template <class T>
    static char* ConvertToString(T in_value, unsigned short in_length, char* io_buffer);

    static char* ConvertUInt32ToString(unsigned int in_value, unsigned short in_length, char* io_buffer);

    // ---- Floating point to std::string -----------------------------------

    static std::string ConvertDouble32ToString(float in_value);
    static std::string ConvertDouble64ToString(double in_value);

    // The shortest text that reads back as exactly in_value (at most 9
    // significant digits for a float, 17 for a double), always with an
    // exponent and the exponent as short as it goes: "1.5E0", "-5.4419E-13",
    // "1.7976931348623157E308", "-0E0". This is the form for SQL and data
    // file text, which a server must read as the same binary value. Throws
    // for NaN and the infinities, which have no such text.
    static std::string ConvertDouble32ToRoundTripText(float in_value);
    static std::string ConvertDouble64ToRoundTripText(double in_value);

    // Room the buffer forms below need, the NUL included.
    static constexpr size_t FLOATING_POINT_TEXT_BUFFER = 32;

    // The text of ConvertDouble32ToString / ConvertDouble64ToString into a
    // caller's buffer of FLOATING_POINT_TEXT_BUFFER bytes, NUL-terminated;
    // returns the length. Allocates nothing.
    static size_t ConvertToCharArray(float in_value, char* out_buffer);
    static size_t ConvertToCharArray(double in_value, char* out_buffer);

    // The text of ConvertDouble32ToRoundTripText / ConvertDouble64ToRoundTripText
    // into a caller's buffer of FLOATING_POINT_TEXT_BUFFER bytes,
    // NUL-terminated; returns the length. Allocates nothing.
    static size_t ConvertToRoundTripCharArray(float in_value, char* out_buffer);
    static size_t ConvertToRoundTripCharArray(double in_value, char* out_buffer);

    // ---- To tavro_wstring ------------------------------------------------

    static tavro_wstring ConvertInt16ToWString(short in_value);
    static tavro_wstring ConvertInt32ToWString(int in_value);
    static tavro_wstring ConvertInt64ToWString(long long in_value);
    static tavro_wstring ConvertIntNativeToWString(long in_value);
    static tavro_wstring ConvertUInt16ToWString(unsigned short in_value);
    static tavro_wstring ConvertUInt32ToWString(unsigned int in_value);
    static tavro_wstring ConvertUInt64ToWString(unsigned long long in_value);
    static tavro_wstring ConvertUIntNativeToWString(unsigned long in_value);

    // Any integer type, float or double.
    template <class T>
    static tavro_wstring ConvertToWString(T in_value);

    // ---- Other -----------------------------------------------------------

    // Decimal digits of the magnitude, sign not counted; 1 for 0. Any integer
    // type.
    template <class T>
    static unsigned char GetNumberOfDigits(T in_value);

    // All exponent bits set and a non-zero mantissa, whatever the sign.
    static bool IsNan(const double& in_value);
    static bool IsNan(const float& in_value);
};

// The floating-point forms of ConvertToWString.
template <>
tavro_wstring NumberConverter::ConvertToWString<double>(double in_value);
template <>
tavro_wstring NumberConverter::ConvertToWString<float>(float in_value);

} // namespace Support
} // namespace Tavro
