// Float and double to text and back. Both decimal readers of the tools layer
// are correctly rounded and ignore the C locale, so a result depends neither on
// which one the process-wide switch picks nor on setlocale; the writer is
// modp_dtoa3, locale-free as well.
#include "Support/NumberConverter.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Tools/atod.h"
#include "Tools/tools.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Tavro {
namespace Support {

namespace {

// The special texts, also published as POS_INF_STR, NEG_INF_STR and NAN_STR.
// The converters use these arrays so that they work from static initialisers
// of other files too, whatever the order in which the strings are built.
constexpr char s_positiveInfinity[] = "INFINITY";
constexpr char s_negativeInfinity[] = "-INFINITY";
constexpr char s_notANumber[] = "NaN";

} // namespace

const std::string POS_INF_STR(s_positiveInfinity);
const std::string NEG_INF_STR(s_negativeInfinity);
const std::string NAN_STR(s_notANumber);

namespace {

char AsciiUpper(char in_char)
{
    return ('a' <= in_char && in_char <= 'z') ? static_cast<char>(in_char - 'a' + 'A') : in_char;
}

// Whether the in_length bytes equal the first in_length bytes of in_word,
// ignoring ASCII case. A text longer than the word never matches.
template <size_t N>
bool MatchesWordPrefix(const char* in_text, unsigned long in_length, const char (&in_word)[N])
{
    if (in_length > N - 1)
    {
        return false;
    }
    for (unsigned long i = 0; i < in_length; ++i)
    {
        if (AsciiUpper(in_text[i]) != AsciiUpper(in_word[i]))
        {
            return false;
        }
    }
    return true;
}

// "INFINITY" and "-INFINITY" (three letters at least, any case) and "NaN".
template <class T>
bool ReadSpecialText(const char* in_text, unsigned long in_length, T& out_value)
{
    if (in_length < 3 || in_length > 9)
    {
        return false;
    }
    const char first = ('-' == in_text[0]) ? in_text[1] : in_text[0];
    if (first != 'i' && first != 'I' && first != 'n' && first != 'N')
    {
        return false;
    }
    if (MatchesWordPrefix(in_text, in_length, s_positiveInfinity))
    {
        out_value = std::numeric_limits<T>::infinity();
        return true;
    }
    if (in_length >= 4 && MatchesWordPrefix(in_text, in_length, s_negativeInfinity))
    {
        out_value = -std::numeric_limits<T>::infinity();
        return true;
    }
    if (3 == in_length && MatchesWordPrefix(in_text, in_length, s_notANumber))
    {
        out_value = std::numeric_limits<T>::quiet_NaN();
        return true;
    }
    return false;
}

// tavro_strtod needs a NUL-terminated copy: on the stack for short texts.
bool ReadWithStrtod(const char* in_text, unsigned long in_length, double& out_value)
{
    char* end = nullptr;
    size_t consumed = 0;
    int savedErrno = 0;
    {
        LocalBUF<> scratch;
        buf_append(scratch.get(), in_text, in_length);
        buf_append(scratch.get(), "", 1);
        const char* copy = scratch.begin();
        out_value = tavro_strtod(copy, &end);
        consumed = static_cast<size_t>(end - copy);
        savedErrno = errno;
    }
    errno = savedErrno;
    return consumed == in_length;
}

double ConvertStringToDoubleImpl(const char* in_text, unsigned long in_length, bool in_strict, bool* out_failed)
{
    const int length =
        tavro_number_cast_throw<int, unsigned long>(in_length, "ConvertStringToDoubleImpl", __FILE__, __LINE__);

    double value = 0.0;
    bool converted = false;
    // atod reads at most ATOD_MAX_TEXT characters; a longer number (long runs
    // of zeros) still has a value, which tavro_strtod reads.
    if (ConversionUtilities::s_UseStdlibStrtod || in_length > ATOD_MAX_TEXT)
    {
        converted = ReadWithStrtod(in_text, in_length, value);
    }
    else
    {
        uint32_t consumed = static_cast<uint32_t>(length);
        value = atod(in_text, &consumed);
        converted = consumed == static_cast<uint32_t>(length);
    }
    if (converted)
    {
        return value;
    }

    TAVRO_TRACE(1, "Failed to convert \"%.*s\"", length, in_text);
    if (in_strict)
    {
        TAVROTHROW(NumberConversionInvalidDataException(LocalizableDiagnostic(
            SUPPORT_ERROR, tavro_wstring(L"StrToNumConvFailed"), std::vector<tavro_wstring>{tavro_wstring(in_text, length)})));
    }
    if (out_failed)
    {
        *out_failed = true;
    }
    return 0.0;
}

// Infinities stand for 2^128, the next power of two past the largest float,
// so that the midpoint above FLT_MAX is found too.
double FloatAsDouble(float in_value)
{
    return std::isinf(in_value) ? std::copysign(0x1p128, static_cast<double>(in_value)) : static_cast<double>(in_value);
}

// Rounding the text to double and the double to float rounds twice: when the
// double falls exactly halfway between two floats, the text may lie on either
// side of that midpoint. Only then is the text read again straight to float.
float NarrowToFloat(double in_value, const char* in_text, unsigned long in_length)
{
    const float rounded = static_cast<float>(in_value);
    if (!std::isfinite(in_value) || static_cast<double>(rounded) == in_value)
    {
        return rounded;
    }
    const float other =
        std::nextafter(rounded, in_value > static_cast<double>(rounded) ? std::numeric_limits<float>::infinity()
                                                                        : -std::numeric_limits<float>::infinity());
    if ((FloatAsDouble(rounded) + FloatAsDouble(other)) / 2 != in_value)
    {
        return rounded;
    }

    // The texts that reach here are plain decimal numbers; from_chars takes
    // neither the leading blanks nor the plus sign the readers skip.
    const char* position = in_text;
    const char* end = in_text + in_length;
    while (position != end && static_cast<unsigned char>(*position) >= 1 && static_cast<unsigned char>(*position) <= 32)
    {
        ++position;
    }
    if (position != end && '+' == *position)
    {
        ++position;
    }
    float direct = 0.0f;
    const std::from_chars_result result = std::from_chars(position, end, direct, std::chars_format::general);
    if (result.ec == std::errc() && result.ptr == end)
    {
        return direct;
    }
    return rounded;
}

} // namespace

template <class T>
T NumberConverter::ConvertStringToFloatingPoint(const char* in_source,
                                                unsigned long in_length,
                                                bool in_strict,
                                                bool* out_failed)
{
    static_assert(std::is_same<T, float>::value || std::is_same<T, double>::value, "float or double");
    TAVRO_ASSERT(in_source);
    if (out_failed)
    {
        *out_failed = false;
    }

    T special;
    if (ReadSpecialText(in_source, in_length, special))
    {
        return special;
    }
    const double value = ConvertStringToDoubleImpl(in_source, in_length, in_strict, out_failed);
    if constexpr (std::is_same<T, float>::value)
    {
        return NarrowToFloat(value, in_source, in_length);
    }
    else
    {
        return value;
    }
}

template float NumberConverter::ConvertStringToFloatingPoint<float>(const char*, unsigned long, bool, bool*);
template double NumberConverter::ConvertStringToFloatingPoint<double>(const char*, unsigned long, bool, bool*);

float NumberConverter::ConvertWStringToSingle(const tavro_wstring& in_text, bool in_strict)
{
    const std::string utf8 = in_text.GetAsAnsiString(ENC_UTF_8);
    return ConvertStringToFloatingPoint<float>(utf8.data(), utf8.size(), in_strict);
}

double NumberConverter::ConvertWStringToDouble(const tavro_wstring& in_text, bool in_strict)
{
    const std::string utf8 = in_text.GetAsAnsiString(ENC_UTF_8);
    return ConvertStringToFloatingPoint<double>(utf8.data(), utf8.size(), in_strict);
}

} // namespace Support
} // namespace Tavro

// ---- Float and double to text ---------------------------------------------

namespace Tavro {
namespace Support {

namespace {

// Room for modp_dtoa3's longest text (25 characters), the exponent digit the
// normalisation adds and the NUL.
constexpr size_t FLOAT_TEXT_BUFFER = NumberConverter::FLOATING_POINT_TEXT_BUFFER;
constexpr size_t SPECIAL_TEXT_DESTINATION = 25;

// Every exponent gets three digits ("1e+20" becomes "1e+020"), and a point
// left without fraction digits goes ("100." and "1.e+020").
size_t NormaliseFloatText(char* io_text, size_t in_length)
{
    size_t length = in_length;
    if (length >= 5 && 'e' == io_text[length - 4])
    {
        std::memmove(io_text + length - 1, io_text + length - 2, 3);
        io_text[length - 2] = '0';
        ++length;
    }
    if ('.' == io_text[length - 1])
    {
        io_text[--length] = '\0';
    }
    else if (length >= 6 && 'e' == io_text[length - 5] && '.' == io_text[length - 6])
    {
        std::memmove(io_text + length - 6, io_text + length - 5, 6);
        --length;
    }
    return length;
}

// What "%.*g" writes in the "C" locale.
int GeneralForm(char* out_buffer, uint16_t in_precision, double in_value)
{
    const std::to_chars_result written = std::to_chars(out_buffer, out_buffer + FLOAT_TEXT_BUFFER - 1, in_value,
                                                       std::chars_format::general, in_precision);
    TAVRO_ASSERT(std::errc() == written.ec);
    *written.ptr = '\0';
    return static_cast<int>(written.ptr - out_buffer);
}

// Below 1 the fixed form keeps in_precision digits after the point, and the
// zeros that lead the fraction take the place of significant digits: a value
// that needs more of its digits than are left there is written in the "%g"
// form instead, so that no magnitude keeps fewer than in_precision of them.
bool LosesDigitsInFixedForm(double in_value, uint16_t in_precision)
{
    if (!(std::fabs(in_value) < 1.0) || (0.0 == in_value))
    {
        return false;
    }
    char text[FLOAT_TEXT_BUFFER];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof(text) - 1, in_value, std::chars_format::scientific, in_precision - 1);
    TAVRO_ASSERT(std::errc() == written.ec);
    *written.ptr = '\0';
    const char* const mark = std::find(text, written.ptr, 'e');
    const int exponent = std::atoi(mark + 1);
    const char* last = mark - 1;
    while ('0' == *last)
    {
        --last;
    }
    int significant = 0;
    for (const char* at = text; at <= last; ++at)
    {
        significant += (('0' <= *at) && (*at <= '9')) ? 1 : 0;
    }
    // 10^exponent has -exponent - 1 zeros after the point before its digit.
    return significant > in_precision + exponent + 1;
}

template <class T>
size_t DoubleToCharArrayHelper(T in_value, char* out_buffer)
{
    TAVRO_ASSERT(out_buffer);
    if (NumberConverter::IsNan(in_value))
    {
        bytecopy(out_buffer, SPECIAL_TEXT_DESTINATION, s_notANumber, sizeof(s_notANumber));
        return sizeof(s_notANumber) - 1;
    }
    if (in_value == std::numeric_limits<T>::infinity())
    {
        bytecopy(out_buffer, SPECIAL_TEXT_DESTINATION, s_positiveInfinity, sizeof(s_positiveInfinity));
        return sizeof(s_positiveInfinity) - 1;
    }
    if (in_value == -std::numeric_limits<T>::infinity())
    {
        bytecopy(out_buffer, SPECIAL_TEXT_DESTINATION, s_negativeInfinity, sizeof(s_negativeInfinity));
        return sizeof(s_negativeInfinity) - 1;
    }
    const uint16_t precision = std::is_same<T, float>::value ? 7 : 15;
    const int numCharacters = LosesDigitsInFixedForm(static_cast<double>(in_value), precision)
                                  ? GeneralForm(out_buffer, precision, static_cast<double>(in_value))
                                  : modp_dtoa3(out_buffer, precision, static_cast<double>(in_value));
    TAVRO_ASSERT(numCharacters <= 25);
    return NormaliseFloatText(out_buffer, static_cast<size_t>(numCharacters));
}

// The shortest text that reads back as in_value, always in exponent form with
// the exponent as short as it goes ("1.5E0", "-5E-324"): a server reads a
// literal without an exponent as an exact decimal, which compares and
// computes differently.
template <class T>
size_t RoundTripText(T in_value, char* out_buffer)
{
    if (!std::isfinite(in_value))
    {
        TAVROTHROW_INVALID_ARG_PARAM(L"in_value");
    }
    const std::to_chars_result written =
        std::to_chars(out_buffer, out_buffer + FLOAT_TEXT_BUFFER - 1, in_value, std::chars_format::scientific);
    TAVRO_ASSERT(std::errc() == written.ec);
    char* const mark = std::find(out_buffer, written.ptr, 'e');
    char* end = mark;
    *end++ = 'E';
    const char* digits = mark + 1;
    if ('-' == *digits)
    {
        *end++ = '-';
    }
    if (('-' == *digits) || ('+' == *digits))
    {
        ++digits;
    }
    while (('0' == *digits) && (digits + 1 < written.ptr))
    {
        ++digits;
    }
    // Moves left or stays: the exponent only loses characters.
    end = std::copy(digits, static_cast<const char*>(written.ptr), end);
    *end = '\0';
    return static_cast<size_t>(end - out_buffer);
}

// The text a buffer writer writes, as a string.
template <class T>
std::string TextAsString(size_t (*in_write)(T, char*), T in_value)
{
    char buffer[FLOAT_TEXT_BUFFER];
    return std::string(buffer, in_write(in_value, buffer));
}

} // namespace

bool NumberConverter::IsNan(const double& in_value)
{
    uint64_t bits;
    std::memcpy(&bits, &in_value, sizeof bits);
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0;
}

bool NumberConverter::IsNan(const float& in_value)
{
    uint32_t bits;
    std::memcpy(&bits, &in_value, sizeof bits);
    return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

size_t NumberConverter::ConvertToCharArray(float in_value, char* out_buffer)
{
    return DoubleToCharArrayHelper(in_value, out_buffer);
}

size_t NumberConverter::ConvertToCharArray(double in_value, char* out_buffer)
{
    return DoubleToCharArrayHelper(in_value, out_buffer);
}

std::string NumberConverter::ConvertDouble32ToString(float in_value)
{
    return TextAsString(DoubleToCharArrayHelper<float>, in_value);
}

std::string NumberConverter::ConvertDouble64ToString(double in_value)
{
    return TextAsString(DoubleToCharArrayHelper<double>, in_value);
}

size_t NumberConverter::ConvertToRoundTripCharArray(float in_value, char* out_buffer)
{
    return RoundTripText(in_value, out_buffer);
}

size_t NumberConverter::ConvertToRoundTripCharArray(double in_value, char* out_buffer)
{
    return RoundTripText(in_value, out_buffer);
}

std::string NumberConverter::ConvertDouble32ToRoundTripText(float in_value)
{
    return TextAsString(RoundTripText<float>, in_value);
}

std::string NumberConverter::ConvertDouble64ToRoundTripText(double in_value)
{
    return TextAsString(RoundTripText<double>, in_value);
}

template <>
tavro_wstring NumberConverter::ConvertToWString<double>(double in_value)
{
    char buffer[FLOAT_TEXT_BUFFER];
    const size_t length = DoubleToCharArrayHelper(in_value, buffer);
    return tavro_wstring(buffer, static_cast<int32_t>(length), ENC_UTF_8);
}

template <>
tavro_wstring NumberConverter::ConvertToWString<float>(float in_value)
{
    char buffer[FLOAT_TEXT_BUFFER];
    const size_t length = DoubleToCharArrayHelper(in_value, buffer);
    return tavro_wstring(buffer, static_cast<int32_t>(length), ENC_UTF_8);
}

} // namespace Support
} // namespace Tavro
