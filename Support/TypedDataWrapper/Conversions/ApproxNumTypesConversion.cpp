/*
 * Writes a double as narrow or wide text into a buffer of limited size. NaN and infinities take a
 * separate path with fixed texts that are written whole or not at all. Finite values are first
 * printed in full to a local buffer, then FitFloatText drops fraction digits until the text fits,
 * and the result is copied out. io_length carries the buffer size in and the full text length in
 * bytes out, without the terminator. Lost digits are posted as fractional truncation, and a text
 * that cannot be shortened enough as numeric out of range.
 */
#include "Support/TypedDataWrapper/Conversions/ApproxNumTypesConversion.h"

#include "Support/ICU/IWStringConverter.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/Conversions/AsciiWideText.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/tavro_memcpy.h"
#include "Support/tavro_wstring.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Tavro {
namespace Support {

namespace {

// Cutting digits moves the printed number toward zero.
TypeConversionFractionalTruncationSpecifier CutSide(double in_value)
{
    // Cutting -1.29 to -1.2 makes the number larger, so it counts as rounded up; 1.29 to 1.2
    // counts as rounded down.
    return in_value < 0 ? CONV_TRUNCATION_ROUNDED_UP : CONV_TRUNCATION_ROUNDED_DOWN;
}

// The special text of a NaN or an infinity, null for a finite value.
const std::string* SpecialText(double in_value)
{
    // NaN needs its own test, because it compares false with both infinities and would pass for a
    // finite value.
    if (NumberConverter::IsNan(in_value))
    {
        return &NAN_STR;
    }
    if (in_value >= std::numeric_limits<double>::infinity())
    {
        return &POS_INF_STR;
    }
    if (in_value <= -std::numeric_limits<double>::infinity())
    {
        return &NEG_INF_STR;
    }
    return nullptr;
}

// Compares addresses, not characters, so in_text must be a pointer returned by SpecialText and not
// null; whatever matches neither test becomes negative infinity.
const tavro_wstring& SpecialWideText(const std::string* in_text)
{
    if (&NAN_STR == in_text)
    {
        return NAN_WSTR;
    }
    return (&POS_INF_STR == in_text) ? POS_INF_WSTR : NEG_INF_WSTR;
}

// The position of the exponent's 'e', or in_length when there is none.
size_t FindExponent(const char* in_text, size_t in_length)
{
    const void* e = std::memchr(in_text, 'e', in_length);
    return e ? static_cast<size_t>(static_cast<const char*>(e) - in_text) : in_length;
}

// The characters before the point (the sign included) of in_length
// characters, all of them when there is no point.
size_t WholePart(const char* in_text, size_t in_length)
{
    const void* point = std::memchr(in_text, '.', in_length);
    return point ? static_cast<size_t>(static_cast<const char*>(point) - in_text) : in_length;
}

// Shortens the mantissa and moves the exponent left behind it, since dropping exponent digits
// would change the magnitude. "-1.2345e+100" with room 9 has whole part 2 and exponent 5, which
// leaves one fraction digit: "-1.2e+100". With room 8 the point would stand alone, so the result
// is "-1e+100"; below 7 there is no room.
FloatTextFit FitExponentForm(char* io_text, size_t in_length, size_t in_exponent, int64_t in_room, size_t& out_kept)
{
    const size_t exponentLength = in_length - in_exponent;
    const size_t whole = WholePart(io_text, in_exponent);
    const int64_t needed = static_cast<int64_t>(whole + exponentLength);
    if (in_room < needed)
    {
        return FloatTextFit::NO_ROOM;
    }
    // The point and at least one digit, or the bare whole part.
    const int64_t fractionRoom = in_room - needed - 1;
    const size_t mantissa = (fractionRoom > 0) ? whole + 1 + static_cast<size_t>(fractionRoom) : whole;
    // Source and destination can overlap, so this has to be memmove.
    std::memmove(io_text + mantissa, io_text + in_exponent, exponentLength);
    out_kept = mantissa + exponentLength;
    io_text[out_kept] = '\0';
    return FloatTextFit::CUT;
}

// Digits before the point are never dropped. "123.456" gives "123.4" with room 5, "123" with room
// 4 or 3, and no room with 2. The text itself is not changed or terminated, so callers must use
// out_kept.
FloatTextFit FitFixedForm(const char* in_text, size_t in_length, int64_t in_room, size_t& out_kept)
{
    const size_t whole = WholePart(in_text, in_length);
    if (in_room < static_cast<int64_t>(whole))
    {
        return FloatTextFit::NO_ROOM;
    }
    // A point without digits after it says nothing: it goes too.
    const size_t room = static_cast<size_t>(in_room);
    out_kept = (room == whole + 1) ? whole : room;
    return FloatTextFit::CUT;
}

} // namespace

// in_room counts characters without a terminator and may be negative. out_kept is not set on
// NO_ROOM.
FloatTextFit FitFloatText(char* io_text, size_t in_length, int64_t in_room, size_t& out_kept)
{
    // The sign is tested first, because a negative room cast to size_t would become huge and
    // everything would seem to fit.
    if (in_room >= 0 && in_length <= static_cast<size_t>(in_room))
    {
        out_kept = in_length;
        return FloatTextFit::WHOLE;
    }
    const size_t exponent = FindExponent(io_text, in_length);
    if (exponent < in_length)
    {
        return FitExponentForm(io_text, in_length, exponent, in_room, out_kept);
    }
    return FitFixedForm(io_text, in_length, in_room, out_kept);
}

// Precision 7 selects float formatting. The float nearest 0.1 prints as "0.1" in shortest form,
// while the same value formatted as a double would show 0.10000000149011612.
size_t ApproxNumTypesConversion::BuildText(double in_value, uint16_t in_precision, bool in_shortest, char* out_text)
{
    if (in_shortest)
    {
        // Fixed or exponent form, whichever is shorter.
        char* const end = out_text + NumberConverter::FLOATING_POINT_TEXT_BUFFER - 1;
        const std::to_chars_result written = (7 == in_precision)
                                                 ? std::to_chars(out_text, end, static_cast<float>(in_value))
                                                 : std::to_chars(out_text, end, in_value);
        *written.ptr = '\0';
        return static_cast<size_t>(written.ptr - out_text);
    }
    // The number converter's text: modp_dtoa3 with every exponent widened to
    // three digits.
    if (7 == in_precision)
    {
        return NumberConverter::ConvertToCharArray(static_cast<float>(in_value), out_text);
    }
    return NumberConverter::ConvertToCharArray(in_value, out_text);
}

// With "123.456", a usable length of 6 and a terminator, the room is 5: the target gets "123.4"
// and a NUL, io_length becomes 7, and a rounded-down truncation is posted.
void ApproxNumTypesConversion::WriteNarrowText(double in_value, uint16_t in_precision, void* in_target,
                                               int64_t& io_length, IConversionListener& in_listener, bool in_terminate,
                                               bool in_shortest)
{
    if (const std::string* special = SpecialText(in_value))
    {
        ConvertSpecialToChar(*special, in_target, io_length, in_listener, in_terminate);
        return;
    }
    char text[NumberConverter::FLOATING_POINT_TEXT_BUFFER];
    const size_t length = BuildText(in_value, in_precision, in_shortest, text);
    // The capacity must be read before the next line overwrites io_length with the text length.
    const int64_t capacity = GetUsableLength(io_length);
    io_length = static_cast<int64_t>(length);
    // A null target asks only for the length, so nothing is posted.
    if (!in_target)
    {
        return;
    }
    size_t kept = 0;
    const FloatTextFit fit = FitFloatText(text, length, capacity - (in_terminate ? 1 : 0), kept);
    // The target stays untouched here, but io_length already tells the caller how long the text
    // is.
    if (FloatTextFit::NO_ROOM == fit)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    char* target = static_cast<char*>(in_target);
    tavro_memcpy(target, capacity, text, static_cast<int64_t>(kept));
    if (in_terminate)
    {
        target[kept] = '\0';
    }
    if (FloatTextFit::CUT == fit)
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CutSide(in_value)));
    }
}

// The same steps as for narrow text, but fitting counts code units while capacity and io_length
// count bytes. With 2-byte units, "123.456", 12 usable bytes and a terminator, 10 bytes or 5 units
// remain: "123.4" is written and io_length is 14.
void ApproxNumTypesConversion::WriteWideText(double in_value, uint16_t in_precision, void* in_target,
                                             int64_t& io_length, EncodingType in_encoding,
                                             IConversionListener& in_listener, bool in_terminate, bool in_shortest)
{
    if (const std::string* special = SpecialText(in_value))
    {
        ConvertSpecialToWChar(SpecialWideText(special), in_target, io_length, in_encoding, in_listener,
                              in_terminate);
        return;
    }
    char text[NumberConverter::FLOATING_POINT_TEXT_BUFFER];
    const size_t length = BuildText(in_value, in_precision, in_shortest, text);
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const int64_t capacity = GetUsableLength(io_length);
    // The whole text's length, cut or not, as narrow text reports it.
    io_length = static_cast<int64_t>(length) * unit;
    if (!in_target)
    {
        return;
    }
    const int64_t roomBytes = capacity - (in_terminate ? unit : 0);
    size_t kept = 0;
    // Integer division rounds toward zero, so -1 / 2 would give 0; passing -1 keeps a negative
    // room negative. Leftover bytes smaller than a unit are not used.
    const FloatTextFit fit = FitFloatText(text, length, (roomBytes < 0) ? -1 : roomBytes / unit, kept);
    if (FloatTextFit::NO_ROOM == fit ||
        !WriteAsciiAsWideText(text, kept, in_target, capacity, in_encoding, in_terminate))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    if (FloatTextFit::CUT == fit)
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CutSide(in_value)));
    }
}

// Part of a special text would be misleading, so there is no cutting: one that does not fit,
// terminator included, is posted as out of range and the target is left alone.
void ApproxNumTypesConversion::ConvertSpecialToChar(const std::string& in_text, void* in_target, int64_t& io_length,
                                                    IConversionListener& in_listener, bool in_terminate)
{
    const int64_t capacity = GetUsableLength(io_length);
    const int64_t length = static_cast<int64_t>(in_text.size());
    io_length = length;
    if (!in_target)
    {
        return;
    }
    if (length + (in_terminate ? 1 : 0) > capacity)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    char* target = static_cast<char*>(in_target);
    tavro_memcpy(target, capacity, in_text.data(), length);
    if (in_terminate)
    {
        target[length] = '\0';
    }
}

void ApproxNumTypesConversion::ConvertSpecialToWChar(const tavro_wstring& in_text, void* in_target,
                                                     int64_t& io_length, EncodingType in_encoding,
                                                     IConversionListener& in_listener, bool in_terminate)
{
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const int64_t capacity = GetUsableLength(io_length);
    const int64_t bytes = static_cast<int64_t>(in_text.GetLength()) * unit;
    io_length = bytes;
    if (!in_target)
    {
        return;
    }
    // The terminator's unit is taken off first, so the converter is given only the space before it
    // and the zeros written afterwards still lie inside the buffer.
    const int64_t room = capacity - (in_terminate ? unit : 0);
    if (bytes > room)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    bool truncated = false;
    unsigned char* target = static_cast<unsigned char*>(in_target);
    Platform::s_platform->GetWStringConverter()->ConvertFromWString(in_text, target, ClampWideCapacity(room),
                                                                     in_encoding, truncated);
    if (in_terminate)
    {
        // The terminator is one whole code unit, so its width follows the encoding.
        std::memset(target + bytes, 0, static_cast<size_t>(unit));
    }
    if (truncated)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
    }
}

} // namespace Support
} // namespace Tavro
