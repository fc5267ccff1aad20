#include "Support/ICU/ODBCStringConverter.h"

#include "ConverterErrors.h"
#include "UnicodeForms.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace Support {

namespace {

constexpr int32_t NUL_TERMINATED = -3;
constexpr UChar32 REPLACEMENT_CHARACTER = 0xFFFD;
const UChar REPLACEMENT_UNIT = 0xFFFD;

template <bool BigEndian>
inline void Store16(uint8_t* out, uint32_t in_unit)
{
    out[BigEndian ? 1 : 0] = static_cast<uint8_t>(in_unit);
    out[BigEndian ? 0 : 1] = static_cast<uint8_t>(in_unit >> 8);
}

template <bool BigEndian>
inline void Store32(uint8_t* out, uint32_t in_value)
{
    const uint32_t value = BigEndian ? __builtin_bswap32(in_value) : in_value;
    std::memcpy(out, &value, sizeof(value));
}

/// The code point at in_text[i] and the units it takes. An unpaired surrogate
/// becomes U+FFFD, as ICU's converters substitute it.
inline UChar32 NextCodePoint(const UChar* in_text, int32_t in_length, int32_t i, int32_t& out_units)
{
    const UChar unit = in_text[i];
    if (!U16_IS_SURROGATE(unit))
    {
        out_units = 1;
        return unit;
    }
    if (U16_IS_SURROGATE_LEAD(unit) && i + 1 < in_length && U16_IS_TRAIL(in_text[i + 1]))
    {
        out_units = 2;
        return U16_GET_SUPPLEMENTARY(unit, in_text[i + 1]);
    }
    out_units = 1;
    return REPLACEMENT_CHARACTER;
}

/// UTF-16 text into UTF-16 of the given byte order, whole code points only.
template <bool BigEndian>
int64_t EncodeUtf16(const UChar* in_text, int32_t in_length, uint8_t* out, int64_t in_room, bool& out_truncated)
{
    int64_t written = 0;
    int32_t i = 0;
    while (i < in_length)
    {
        // Runs without surrogates are copied unit for unit.
        const int64_t fit = std::min<int64_t>(in_length - i, (in_room - written) / 2);
        const char16_t* const plainText = reinterpret_cast<const char16_t*>(in_text) + i;
        const size_t run = UnicodeForms::SurrogateFreePrefix(plainText, static_cast<size_t>(fit));
        if (!BigEndian)
        {
            std::memcpy(out + written, plainText, 2 * run);
        }
        else
        {
            UnicodeForms::SwapUnits(plainText, run, out + written);
        }
        written += 2 * static_cast<int64_t>(run);
        i += static_cast<int32_t>(run);
        if (i == in_length)
        {
            break;
        }
        int32_t units = 0;
        const UChar32 codePoint = NextCodePoint(in_text, in_length, i, units);
        const int64_t bytes = U16_LENGTH(codePoint) * 2;
        if (written + bytes > in_room)
        {
            out_truncated = true;
            return written;
        }
        if (bytes == 2)
        {
            Store16<BigEndian>(out + written, static_cast<uint32_t>(codePoint));
        }
        else
        {
            Store16<BigEndian>(out + written, U16_LEAD(codePoint));
            Store16<BigEndian>(out + written + 2, U16_TRAIL(codePoint));
        }
        written += bytes;
        i += units;
    }
    out_truncated = false;
    return written;
}

/// UTF-16 text into UTF-32 of the given byte order.
template <bool BigEndian>
int64_t EncodeUtf32(const UChar* in_text, int32_t in_length, uint8_t* out, int64_t in_room, bool& out_truncated)
{
    uint8_t* const start = out;
    uint8_t* const end = out + (in_room & ~int64_t{3});
    int32_t i = 0;
    while (i < in_length && out != end)
    {
        // Runs without surrogates widen unit for unit.
        const int32_t run = std::min<int32_t>(in_length - i, static_cast<int32_t>((end - out) / 4));
        const int32_t runEnd = i + run;
        const char16_t* const plainText = reinterpret_cast<const char16_t*>(in_text) + i;
        const size_t plain = UnicodeForms::SurrogateFreePrefix(plainText, static_cast<size_t>(run));
        UnicodeForms::WidenUnits(plainText, plain, out, BigEndian);
        out += 4 * plain;
        i += static_cast<int32_t>(plain);
        if (i < runEnd)
        {
            int32_t units = 0;
            Store32<BigEndian>(out, static_cast<uint32_t>(NextCodePoint(in_text, in_length, i, units)));
            out += 4;
            i += units;
        }
    }
    out_truncated = (i < in_length);
    return out - start;
}

int32_t CountCodePoints(const UChar* in_text, int32_t in_length)
{
    int32_t count = 0;
    for (int32_t i = 0; i < in_length; ++count)
    {
        int32_t units = 0;
        NextCodePoint(in_text, in_length, i, units);
        i += units;
    }
    return count;
}

// The bytes before the first all-zero code unit of a wide text of
// in_bytes, or in_bytes without one. Statement texts come through here whole,
// unit by unit: whole units are compared, not their bytes one by one.
template <typename Unit>
int64_t BytesBeforeTerminator(const uint8_t* in_buffer, int64_t in_bytes)
{
    for (int64_t at = 0; at + static_cast<int64_t>(sizeof(Unit)) <= in_bytes; at += sizeof(Unit))
    {
        Unit unit = 0;
        std::memcpy(&unit, in_buffer + at, sizeof(Unit));
        if (0 == unit)
        {
            return at;
        }
    }
    return in_bytes;
}

int64_t BytesBeforeTerminator(const uint8_t* in_buffer, int64_t in_bytes, int32_t in_unitSize)
{
    if (2 == in_unitSize)
    {
        const size_t units = static_cast<size_t>(in_bytes) / 2;
        const size_t zero = UnicodeForms::ZeroUnit16(in_buffer, units);
        return (zero == units) ? in_bytes : static_cast<int64_t>(2 * zero);
    }
    if (4 == in_unitSize)
    {
        return BytesBeforeTerminator<uint32_t>(in_buffer, in_bytes);
    }
    for (int64_t at = 0; at < in_bytes; at += in_unitSize)
    {
        const uint8_t* unit = in_buffer + at;
        if (std::all_of(unit, unit + in_unitSize, [](uint8_t b) { return 0 == b; }))
        {
            return at;
        }
    }
    return in_bytes;
}

} // namespace

ODBCStringConverter::ODBCStringConverter(IWStringConverter& in_wideConverter)
    : ODBCStringConverter(in_wideConverter, tavro_wstring::s_driverManagerEncoding.load())
{
}

ODBCStringConverter::ODBCStringConverter(IWStringConverter& in_wideConverter, EncodingType in_encoding)
    : m_wideConverter(in_wideConverter),
      m_encoding(in_encoding),
      m_form(FormOf(in_encoding)),
      m_codeUnitSize(EncodingInfo::GetNumBytesInCodeUnit(in_encoding)),
      m_maxCodeUnitsInCodePoint(EncodingInfo::GetMaxCodeUnitsInCodePoint(in_encoding)),
      m_maxBytesInCodePoint(EncodingInfo::GetMaxBytesInCodePoint(in_encoding)),
      m_converters(in_encoding)
{
    TAVRO_ASSERT(in_encoding >= 0 && in_encoding <= ENC_MAX);
    // Open one converter now, so that an encoding ICU lacks fails here rather
    // than at the first conversion.
    WideStringConverter::AutoPoolConverter first(m_converters);
}

ODBCStringConverter::~ODBCStringConverter() = default;

ODBCStringConverter::Form ODBCStringConverter::FormOf(EncodingType in_encoding)
{
    switch (in_encoding)
    {
    case ENC_UTF_16LE:
        return Form::UTF16_LE;
    case ENC_UTF_16BE:
        return Form::UTF16_BE;
    case ENC_UTF_32LE:
        return Form::UTF32_LE;
    case ENC_UTF_32BE:
        return Form::UTF32_BE;
    default:
        return Form::ICU;
    }
}

// ---------------------------------------------------------------------------
// Into application buffers

int32_t ODBCStringConverter::ConvertWStringToSQLWCHARString(const tavro_wstring& in_text, uint8_t* in_buffer,
                                                            int32_t in_bufferLength, bool in_lengthInBytes,
                                                            bool& out_truncated)
{
    if (NUL_TERMINATED == in_bufferLength)
    {
        // SQL_NTS describes input text; an output buffer's size cannot be
        // learned from whatever text it happens to hold.
        TAVROTHROW_INVALID_ARG_PARAM(L"in_bufferLength");
    }
    if (in_bufferLength < 0)
    {
        ConverterErrors::ThrowKey(L"ICUBadInputLength");
    }
    if (0 == in_bufferLength)
    {
        out_truncated = true;
        return 0;
    }
    int64_t capacity = static_cast<int64_t>(in_bufferLength) * (in_lengthInBytes ? 1 : m_codeUnitSize);
    // More room than the whole text can need is never used.
    capacity = std::min<int64_t>(capacity, (static_cast<int64_t>(in_text.GetLength()) + 1) * m_maxBytesInCodePoint);
    if (capacity < m_codeUnitSize)
    {
        out_truncated = true;
        return 0;
    }
    TAVRO_ASSERT(in_buffer);

    int64_t written = 0;
    if (in_text.IsNull())
    {
        out_truncated = false;
    }
    else if (Form::ICU == m_form)
    {
        written = EncodeWithICU(in_text, in_buffer, capacity, out_truncated);
    }
    else
    {
        written = EncodeDirectly(in_text, in_buffer, capacity - m_codeUnitSize, out_truncated);
    }
    std::memset(in_buffer + written, 0, m_codeUnitSize);
    return static_cast<int32_t>(in_lengthInBytes ? written : written / m_codeUnitSize);
}

int64_t ODBCStringConverter::EncodeDirectly(const tavro_wstring& in_text, uint8_t* in_buffer, int64_t in_room,
                                            bool& out_truncated)
{
    const UChar* text = in_text.GetConstBuffer();
    const int32_t length = in_text.GetLength();
    switch (m_form)
    {
    case Form::UTF16_LE:
        return EncodeUtf16<false>(text, length, in_buffer, in_room, out_truncated);
    case Form::UTF16_BE:
        return EncodeUtf16<true>(text, length, in_buffer, in_room, out_truncated);
    case Form::UTF32_LE:
        return EncodeUtf32<false>(text, length, in_buffer, in_room, out_truncated);
    case Form::UTF32_BE:
        return EncodeUtf32<true>(text, length, in_buffer, in_room, out_truncated);
    case Form::ICU:
        break;
    }
    TAVRO_ABORT_INVALID_ENUM(m_form);
}

int64_t ODBCStringConverter::EncodeWithICU(const tavro_wstring& in_text, uint8_t* in_buffer, int64_t in_capacity,
                                           bool& out_truncated)
{
    WideStringConverter::AutoPoolConverter converter(m_converters);
    char* const start = reinterpret_cast<char*>(in_buffer);
    char* const limit = start + (in_capacity - m_codeUnitSize);
    char* target = start;
    const UChar* source = in_text.GetConstBuffer();
    const UChar* const sourceEnd = source + in_text.GetLength();

    // All but the last code point in one call: the room it leaves takes the
    // rest of a code point ICU had to cut.
    if (in_capacity > m_codeUnitSize + m_maxBytesInCodePoint)
    {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.Get(), &target, limit - m_maxBytesInCodePoint, &source, sourceEnd, nullptr, false,
                         &status);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(converter.Get(), &target, limit, &source, source, nullptr, false, &status);
        }
        if (U_FAILURE(status))
        {
            converter.MarkDirty();
            ConverterErrors::ThrowConversionError(status);
        }
    }

    // The tail one code point per call, so that the buffer never ends inside
    // one: a pair goes in whole, an unpaired surrogate as U+FFFD (what ICU
    // would substitute), so a call never writes two code points. The last
    // call flushes ICU.
    out_truncated = false;
    for (;;)
    {
        char* const callStart = target;
        const UChar* feed = source;
        const UChar* feedEnd = source;
        if (source < sourceEnd)
        {
            const bool pair = U16_IS_LEAD(*source) && source + 1 < sourceEnd && U16_IS_TRAIL(source[1]);
            feedEnd = source + (pair ? 2 : 1);
            if (!pair && U16_IS_SURROGATE(*source))
            {
                feed = &REPLACEMENT_UNIT;
                feedEnd = feed + 1;
            }
        }
        const int32_t units = static_cast<int32_t>(feedEnd - feed);
        const bool flush = (source + units == sourceEnd);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.Get(), &target, limit, &feed, feedEnd, nullptr, flush, &status);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            std::memset(callStart, 0, static_cast<size_t>(target - callStart));
            target = callStart;
            out_truncated = true;
            break;
        }
        if (U_FAILURE(status))
        {
            converter.MarkDirty();
            ConverterErrors::ThrowConversionError(status);
        }
        source += units;
        if (flush)
        {
            break;
        }
        if (target == limit)
        {
            out_truncated = true;
            break;
        }
    }
    if (out_truncated)
    {
        converter.MarkDirty();
    }
    return target - start;
}

// ---------------------------------------------------------------------------
// Lengths

int32_t ODBCStringConverter::GetLengthAsSQLWCHARString(const tavro_wstring& in_text, bool in_lengthInBytes)
{
    if (in_text.IsNull())
    {
        return 0;
    }
    int64_t bytes = 0;
    switch (m_form)
    {
    case Form::UTF16_LE:
    case Form::UTF16_BE:
        bytes = 2 * static_cast<int64_t>(in_text.GetLength());
        break;
    case Form::UTF32_LE:
    case Form::UTF32_BE:
        bytes = 4 * static_cast<int64_t>(CountCodePoints(in_text.GetConstBuffer(), in_text.GetLength()));
        break;
    case Form::ICU:
        bytes = MeasureWithICU(in_text);
        break;
    }
    if (0 != bytes % m_codeUnitSize)
    {
        ConverterErrors::ThrowKey(L"StrByteAlignErr");
    }
    return tavro_number_cast_throw<int32_t>(in_lengthInBytes ? bytes : bytes / m_codeUnitSize, __func__, __FILE__,
                                            __LINE__);
}

int64_t ODBCStringConverter::MeasureWithICU(const tavro_wstring& in_text)
{
    WideStringConverter::AutoPoolConverter converter(m_converters);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t bytes = in_text.GetImpl()->extract(nullptr, 0, converter.Get(), status);
    if (U_ZERO_ERROR != status)
    {
        converter.MarkDirty();
    }
    if (U_ZERO_ERROR != status && U_BUFFER_OVERFLOW_ERROR != status && U_STRING_NOT_TERMINATED_WARNING != status)
    {
        ConverterErrors::ThrowConversionError(status);
    }
    return bytes;
}

int32_t ODBCStringConverter::GetSQLWCHARStringLength(const uint8_t* in_buffer)
{
    return tavro_number_cast_throw<int32_t>(m_wideConverter.GetNulTerminatedStringLength(in_buffer, m_encoding),
                                            "GetSQLWCHARStringLength", __FILE__, __LINE__);
}

int64_t ODBCStringConverter::GetSQLCHARToSQLWCHARMaxBufferLength(const uint8_t* in_buffer, int32_t in_length,
                                                                 bool in_lengthInBytes, bool in_addTerminator)
{
    if (!in_buffer)
    {
        ConverterErrors::ThrowKey(L"InvalidNullParam");
    }
    int64_t length = in_length;
    if (NUL_TERMINATED == in_length)
    {
        length = static_cast<int64_t>(std::strlen(reinterpret_cast<const char*>(in_buffer)));
    }
    else if (in_length < 0)
    {
        ConverterErrors::ThrowKey(L"ICUBadInputLength");
    }
    const int64_t codePoints = length + (in_addTerminator ? 1 : 0);
    return codePoints * (in_lengthInBytes ? m_maxBytesInCodePoint : m_maxCodeUnitsInCodePoint);
}

// ---------------------------------------------------------------------------
// From application buffers

void ODBCStringConverter::ConvertSQLWCHARCharsToWString(const uint8_t* in_buffer, int32_t in_length,
                                                        bool in_lengthInBytes, tavro_wstring& out_string)
{
    if (!in_buffer)
    {
        out_string.Clear();
        return;
    }
    int64_t bytes = 0;
    if (NUL_TERMINATED == in_length)
    {
        bytes = GetSQLWCHARStringLength(in_buffer);
    }
    else if (in_length > 0)
    {
        bytes = static_cast<int64_t>(in_length) * (in_lengthInBytes ? 1 : m_codeUnitSize);
        if (0 != bytes % m_codeUnitSize)
        {
            ConverterErrors::ThrowKey(L"StrByteAlignErr");
        }
        // An embedded terminator ends the text.
        bytes = BytesBeforeTerminator(in_buffer, bytes, m_codeUnitSize);
    }
    m_wideConverter.ConvertToWString(in_buffer, tavro_number_cast_throw<int32_t>(bytes, __func__, __FILE__, __LINE__),
                                     m_encoding, out_string);
}

void ODBCStringConverter::ConvertSQLCHARCharsToWString(const uint8_t* in_buffer, EncodingType in_encoding,
                                                       int32_t in_length,
                                                       bool /* in_lengthInBytes: narrow lengths always count bytes */,
                                                       tavro_wstring& out_string)
{
    if (!in_buffer)
    {
        out_string.Clear();
        return;
    }
    int32_t length = in_length;
    if (NUL_TERMINATED == in_length)
    {
        length = tavro_number_cast_throw<int32_t>(m_wideConverter.GetNulTerminatedStringLength(in_buffer, in_encoding),
                                                  __func__, __FILE__, __LINE__);
    }
    else if (in_length < 0)
    {
        // The length comes from the application: an error, not a crash.
        ConverterErrors::ThrowKey(L"ICUBadInputLength");
    }
    m_wideConverter.ConvertToWString(in_buffer, length, in_encoding, out_string);
}

int32_t ODBCStringConverter::ConvertSQLCHARToSQLWCHARString(const uint8_t* in_text, int32_t in_length,
                                                            uint8_t* in_buffer, int32_t in_bufferLength,
                                                            bool in_lengthInBytes, bool& out_truncated)
{
    // Statement texts mostly: ASCII in UTF-8 that fits whole widens byte for
    // byte into little-endian units, with no decoded string between. Any
    // other text takes the two steps.
    const bool isLittleEndianForm = (Form::UTF16_LE == m_form) || (Form::UTF32_LE == m_form);
    if ((nullptr != in_text) && (nullptr != in_buffer) && isLittleEndianForm && (in_bufferLength > 0) &&
        ((in_length >= 0) || (NUL_TERMINATED == in_length)) && (ENC_UTF_8 == tavro_wstring::s_appCharEncoding.load()))
    {
        const size_t length = (NUL_TERMINATED == in_length) ? std::strlen(reinterpret_cast<const char*>(in_text))
                                                            : static_cast<size_t>(in_length);
        const int64_t room = static_cast<int64_t>(in_bufferLength) * (in_lengthInBytes ? 1 : m_codeUnitSize);
        const int64_t unitsNeeded = static_cast<int64_t>(length) + 1;
        if ((unitsNeeded * m_codeUnitSize <= room) && (UnicodeForms::AsciiPrefix(in_text, length) == length))
        {
            if (2 == m_codeUnitSize)
            {
                UnicodeForms::WidenAscii(in_text, length, in_buffer);
            }
            else
            {
                for (size_t i = 0; i < length; ++i)
                {
                    Store32<false>(in_buffer + 4 * i, in_text[i]);
                }
            }
            std::memset(in_buffer + length * static_cast<size_t>(m_codeUnitSize), 0,
                        static_cast<size_t>(m_codeUnitSize));
            out_truncated = false;
            const int64_t written = static_cast<int64_t>(length) * (in_lengthInBytes ? m_codeUnitSize : 1);
            return static_cast<int32_t>(written);
        }
    }
    return IODBCStringConverter::ConvertSQLCHARToSQLWCHARString(in_text, in_length, in_buffer, in_bufferLength,
                                                                in_lengthInBytes, out_truncated);
}

} // namespace Support
} // namespace Tavro
