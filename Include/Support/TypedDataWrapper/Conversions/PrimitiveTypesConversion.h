// Native integers as decimal text in application buffers (results): narrow
// text with its terminator, or wide text in a given encoding. A number is
// delivered whole or not at all: what does not fit with its terminator is
// refused with 22003, never cut.
#pragma once

#include "Support/DigitPairs.h"
#include "Support/EncodingInfo.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/IConversionListener.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

class PrimitiveTypesConversion
{
public:
    PrimitiveTypesConversion() = delete;

    /// Room for the longest decimal text of a 64-bit integer
    /// ("-9223372036854775808", "18446744073709551615") and a terminator.
    static constexpr int MAX_INTEGER_TEXT = 21;

    /// The decimal text of in_value in out_text (MAX_INTEGER_TEXT bytes),
    /// without terminator; returns its length.
    template <class T>
    static int WriteIntegerText(T in_value, char* out_text);

    /// The text and its terminator into a buffer of in_bufferLength bytes
    /// (at least 1); io_length becomes the text's length either way. When
    /// both do not fit nothing is written and 22003 (invalid side) is posted:
    /// a cut number would read as another number.
    template <class T>
    static bool ConvertIntToCharHelper(T in_value, void* in_target, uint64_t in_bufferLength, int64_t& io_length,
                                       IConversionListener& in_listener);

    /// The value at in_source as narrow text; the length word holds the
    /// buffer length on entry. Without a target only the text's length is
    /// reported; an empty buffer gives 22003 and the length 0.
    template <class T>
    static void ConvertIntToChar(const void* in_source, void* in_target, int64_t& io_length,
                                 IConversionListener& in_listener);

    /// The value at in_source as wide text with a terminator. The length
    /// word (on entry the buffer's bytes) becomes the text's bytes without
    /// the terminator, whether or not it fits; a buffer too small for both
    /// is zeroed and 22003 is posted.
    template <class T>
    static void ConvertIntToWChar(const void* in_source, uint32_t in_sourceLength, void* in_target,
                                  int64_t& io_length, EncodingType in_encoding, IConversionListener& in_listener);

    /// Widens in_length ASCII characters (and a terminator when asked) into
    /// in_bufferBytes bytes of in_encoding through the platform's string
    /// converter; false, with the buffer zeroed, when they do not fit.
    static bool WidenAscii(const char* in_text, int32_t in_length, void* in_target, int64_t in_bufferBytes,
                           EncodingType in_encoding, bool in_terminate);

private:
    static void PostOutOfRange(IConversionListener& in_listener)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
    }
};

namespace Impl {

/// Writes the digits of in_magnitude so that they end at in_end; returns
/// where they start.
inline char* WriteDigitsBefore(uint64_t in_magnitude, char* in_end)
{
    while (in_magnitude >= 100)
    {
        const uint64_t pair = in_magnitude % 100;
        in_magnitude /= 100;
        in_end -= 2;
        std::memcpy(in_end, DIGIT_PAIRS.text + 2 * pair, 2);
    }
    if (in_magnitude >= 10)
    {
        in_end -= 2;
        std::memcpy(in_end, DIGIT_PAIRS.text + 2 * in_magnitude, 2);
    }
    else
    {
        *--in_end = static_cast<char>('0' + in_magnitude);
    }
    return in_end;
}

} // namespace Impl

template <class T>
int PrimitiveTypesConversion::WriteIntegerText(T in_value, char* out_text)
{
    static_assert(std::is_integral<T>::value, "integers only");
    char digits[MAX_INTEGER_TEXT];
    char* const end = digits + MAX_INTEGER_TEXT;
    const char* const first = Impl::WriteDigitsBefore(IntegerMagnitude(in_value), end);
    int length = 0;
    if (in_value < 0)
    {
        out_text[length++] = '-';
    }
    std::memcpy(out_text + length, first, static_cast<size_t>(end - first));
    return length + static_cast<int>(end - first);
}

template <class T>
bool PrimitiveTypesConversion::ConvertIntToCharHelper(T in_value, void* in_target, uint64_t in_bufferLength,
                                                      int64_t& io_length, IConversionListener& in_listener)
{
    char* const out = static_cast<char*>(in_target);
    char text[MAX_INTEGER_TEXT];
    const int length = WriteIntegerText(in_value, text);
    io_length = length;
    if (static_cast<uint64_t>(length) >= in_bufferLength)
    {
        PostOutOfRange(in_listener);
        return false;
    }
    std::memcpy(out, text, static_cast<size_t>(length));
    out[length] = '\0';
    return true;
}

template <class T>
void PrimitiveTypesConversion::ConvertIntToChar(const void* in_source, void* in_target, int64_t& io_length,
                                                IConversionListener& in_listener)
{
    T value;
    std::memcpy(&value, in_source, sizeof(T));
    if (!in_target)
    {
        io_length = NumberConverter::GetNumberOfDigits(IntegerMagnitude(value)) + (value < 0 ? 1 : 0);
        return;
    }
    const int64_t bufferLength = io_length;
    if (bufferLength <= 0)
    {
        io_length = 0;
        PostOutOfRange(in_listener);
        return;
    }
    ConvertIntToCharHelper(value, in_target, static_cast<uint64_t>(bufferLength), io_length, in_listener);
}

template <class T>
void PrimitiveTypesConversion::ConvertIntToWChar(const void* in_source, uint32_t in_sourceLength, void* in_target,
                                                 int64_t& io_length, EncodingType in_encoding,
                                                 IConversionListener& in_listener)
{
    (void)in_sourceLength;
    T value;
    std::memcpy(&value, in_source, sizeof(T));
    char text[MAX_INTEGER_TEXT];
    const int length = WriteIntegerText(value, text);
    const int64_t bufferBytes = io_length;
    io_length = static_cast<int64_t>(length) * EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    if (in_target && !WidenAscii(text, length, in_target, bufferBytes, in_encoding, true))
    {
        PostOutOfRange(in_listener);
    }
}

} // namespace Support
} // namespace Tavro
