/*
 * Writes float and double values as text. ApproxNumText builds the ASCII characters in a caller's
 * buffer and tells how many of the first ones belong to the integral part. WriteApproxNumText then
 * copies as much as the target has room for, narrow or widened, and refuses the value if the
 * integral part would be cut. Convert deals with null and reads the raw value before it calls
 * ConvertValue.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumberTextConverters.h"

#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Tools/atod.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tavro {
namespace Support {
namespace SqlToSqlImpl {

namespace {

// Writes no terminator; the buffer must have room for the whole word.
size_t CopyWord(const std::string& in_word, char* out_buffer)
{
    std::memcpy(out_buffer, in_word.data(), in_word.size());
    return in_word.size();
}

/// "%.*g" writes two exponent digits where one would do; the text form has
/// at least three: 1e+09 becomes 1e+009.
size_t WidenExponent(char* io_text, size_t in_length)
{
    // The 'e' stands four from the end when a sign and two digits follow it, so three-digit
    // exponents stay as they are. The text grows by one character, for which the buffer needs
    // room.
    if (in_length >= 5 && 'e' == io_text[in_length - 4])
    {
        std::memmove(io_text + in_length - 1, io_text + in_length - 2, 2);
        io_text[in_length - 2] = '0';
        return in_length + 1;
    }
    return in_length;
}

size_t IntegralLength(const char* in_text, size_t in_length)
{
    // Text with an exponent yields 0. Otherwise a minus sign is counted too, so '-12.5' gives 3.
    if (std::memchr(in_text, 'e', in_length))
    {
        return 0;
    }
    const void* const point = std::memchr(in_text, '.', in_length);
    return point ? static_cast<size_t>(static_cast<const char*>(point) - in_text) : in_length;
}

} // namespace

template <class F>
size_t ApproxNumText(F in_value, char* in_buffer, size_t& out_integral)
{
    size_t length = 0;
    if (std::isnan(in_value))
    {
        length = CopyWord(NAN_STR, in_buffer);
    }
    else if (std::isinf(in_value))
    {
        length = CopyWord(in_value > 0 ? POS_INF_STR : NEG_INF_STR, in_buffer);
    }
    else
    {
        constexpr uint16_t digits = std::is_same<F, float>::value ? 7 : 15;
        length = WidenExponent(in_buffer, static_cast<size_t>(modp_dtoa3(in_buffer, digits, in_value)));
        out_integral = IntegralLength(in_buffer, length);
        return length;
    }
    // A fixed word is written whole or not at all.
    out_integral = length;
    return length;
}

AutoPtr<ConversionResult> WriteApproxNumText(const char* in_text, size_t in_length, size_t in_integral,
                                             bool in_negative, bool in_terminate, SqlData& io_target, bool in_wide)
{
    const uint32_t unitBytes = SqlToSql::TextUnitBytes(io_target, in_wide);
    const size_t terminator = in_terminate ? 1 : 0;
    // Asks for the full length, then reads back what the holder has; the later sizes follow from
    // that, not from the request.
    io_target.SetLength(SqlToSql::TextByteLength(in_length + terminator, unitBytes));
    const uint32_t room = io_target.GetLength();
    // The comparison keeps the unsigned subtraction from wrapping when there is no room even for
    // the terminator.
    const size_t roomCharacters = room / unitBytes >= terminator ? room / unitBytes - terminator : 0;
    // With a terminator and 6 narrow bytes, '123.456' has room for 5 characters and is cut to
    // '123.4'. With 3 bytes only 2 remain for an integral part of 3, and it is refused before any
    // character is written.
    if (roomCharacters < in_integral || (0 == room && 0 != in_length))
    {
        return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_INVALID);
    }
    const size_t count = std::min(in_length, roomCharacters);
    // The converted length leaves the terminator out.
    io_target.SetConvertedLength(static_cast<uint64_t>(count) * unitBytes);
    char* const buffer = static_cast<char*>(io_target.GetBuffer());
    if (in_wide)
    {
        SqlToSql::WidenAscii(in_text, count, io_target.GetMetadata()->GetEncoding(),
                             reinterpret_cast<unsigned char*>(buffer));
        if (in_terminate)
        {
            std::memset(buffer + count * unitBytes, 0, unitBytes);
        }
    }
    else
    {
        std::memcpy(buffer, in_text, count);
        if (in_terminate)
        {
            buffer[count] = '\0';
        }
    }
    // Cutting digits moves the value towards zero, which is up for a negative number and down for
    // a positive one.
    if (count < in_length)
    {
        return ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(in_negative ? CONV_TRUNCATION_ROUNDED_UP
                                                                              : CONV_TRUNCATION_ROUNDED_DOWN);
    }
    return AutoPtr<ConversionResult>();
}

template <class F, bool Wide>
AutoPtr<ConversionResult> ApproxNumToTextCvt<F, Wide>::Convert(SqlCData& in_source, SqlData& in_target)
{
    if (in_source.IsNull())
    {
        in_target.SetNull(true);
        return AutoPtr<ConversionResult>();
    }
    in_target.SetNull(false);
    F value;
    // Copied as bytes because an address shifted by an offset need not be aligned for F.
    std::memcpy(&value, static_cast<const char*>(in_source.GetData()) + in_source.GetOffset(), sizeof(F));
    return ConvertValue(value, true, in_target);
}

template size_t ApproxNumText<float>(float, char*, size_t&);
template size_t ApproxNumText<double>(double, char*, size_t&);
template class ApproxNumToTextCvt<float, false>;
template class ApproxNumToTextCvt<float, true>;
template class ApproxNumToTextCvt<double, false>;
template class ApproxNumToTextCvt<double, true>;

} // namespace SqlToSqlImpl
} // namespace Support
} // namespace Tavro
