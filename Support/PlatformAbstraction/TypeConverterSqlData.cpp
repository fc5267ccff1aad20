// SQL values as text. Apart from the hexadecimal helper so that code which
// only formats bytes does not need the typed values.
#include "Support/TypeConverter.h"

#include "../TypedDataWrapper/OdbcTypeCodes.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/tavro_wstring.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace Support {

namespace {

using namespace OdbcTypeCodes;

// Values are read from memory that need not be aligned for their type.
template <class T>
T Read(const void* in_data)
{
    T value;
    std::memcpy(&value, in_data, sizeof(value));
    return value;
}

// The same bytes read differently by signedness: a tinyint of 0xFF gives "255" when unsigned and
// "-1" otherwise. The floating-point types ignore the flag.
std::string ConvertNumberToString(const void* in_data, int16_t in_sqlType, bool in_isUnsigned)
{
    switch (in_sqlType)
    {
    case SQL_INTEGER_CODE:
        return in_isUnsigned ? NumberConverter::ConvertUInt32ToString(Read<uint32_t>(in_data))
                             : NumberConverter::ConvertInt32ToString(Read<int32_t>(in_data));
    case SQL_SMALLINT_CODE:
        return in_isUnsigned ? NumberConverter::ConvertUInt16ToString(Read<uint16_t>(in_data))
                             : NumberConverter::ConvertInt16ToString(Read<int16_t>(in_data));
    case SQL_TINYINT_CODE:
        return in_isUnsigned ? NumberConverter::ConvertUInt8ToString(Read<uint8_t>(in_data))
                             : NumberConverter::ConvertInt8ToString(Read<int8_t>(in_data));
    case SQL_BIGINT_CODE:
        return in_isUnsigned ? NumberConverter::ConvertUInt64ToString(Read<uint64_t>(in_data))
                             : NumberConverter::ConvertInt64ToString(Read<int64_t>(in_data));
    // ODBC's FLOAT is double precision like DOUBLE, so both read eight bytes; only REAL is a
    // four-byte float.
    case SQL_FLOAT_CODE:
    case SQL_DOUBLE_CODE:
        return NumberConverter::ConvertDouble64ToString(Read<double>(in_data));
    case SQL_REAL_CODE:
        return NumberConverter::ConvertDouble32ToString(Read<float>(in_data));
    default:
        TAVROTHROW_INVALID_ARG_PARAM(L"in_sqlType");
    }
}

std::string WideCharactersAsUTF8(const void* in_data, uint32_t in_length)
{
    // The string takes a signed 32-bit length, so the checked cast refuses a length above
    // 2147483647 instead of letting it turn negative.
    const tavro_wstring text(static_cast<const char*>(in_data),
                             tavro_number_cast_throw<int32_t>(in_length, __func__, __FILE__, __LINE__),
                             static_cast<EncodingType>(tavro_wstring::s_databaseWCharEncoding));
    return text.GetAsUTF8();
}

std::string BinaryAsHex(const void* in_data, uint32_t in_length, uint32_t in_maxLength)
{
    // Rounds up past half of in_maxLength, so the text may be up to two characters longer than
    // that limit: with 10 bytes and a limit of 4, three bytes are written as six digits. The
    // arithmetic is 64-bit so that doubling the count cannot wrap.
    const uint64_t byteCount = std::min<uint64_t>(uint64_t{in_maxLength} / 2 + 1, in_length);
    std::string hex(static_cast<size_t>(2 * byteCount), '\0');
    TypeConverter::ConvertToHexString(static_cast<const uint8_t*>(in_data), byteCount, &hex[0], false);
    return hex;
}

// US-ASCII is a subset of UTF-8, so text in either encoding is already valid output and its bytes
// can be copied without a conversion.
bool IsCharacterEncodingKeptAsIs(EncodingType in_encoding)
{
    return ENC_UTF_8 == in_encoding || ENC_US_ASCII == in_encoding;
}

} // namespace

void TypeConverter::ConvertToUTF8String(SqlDataTypeUtilities& in_utilities, SqlData* in_source, std::string& out_string)
{
    TAVRO_ASSERT(in_source);
    // NULL and a value of length zero both give an empty string, so a caller that has to tell them
    // apart must ask the SqlData itself.
    if (in_source->IsNull() || 0 == in_source->GetLength())
    {
        out_string.clear();
        return;
    }
    const SqlTypeMetadata* metadata = in_source->GetMetadata();
    TAVRO_ASSERT(metadata);
    if (metadata->IsAnyCharacterType())
    {
        if (IsCharacterEncodingKeptAsIs(metadata->GetEncoding()))
        {
            out_string.assign(static_cast<const char*>(in_source->GetBuffer()), in_source->GetLength());
        }
        else
        {
            out_string = tavro_wstring(*in_source).GetAsUTF8();
        }
        return;
    }
    const uint32_t length = in_source->GetLength();
    // Twice the length as the limit keeps binary data whole, as each byte needs two digits: 3
    // bytes give a limit of 6, and BinaryAsHex takes min(4, 3) = 3 bytes.
    out_string = ConvertToString(in_utilities, in_source->GetBuffer(), metadata->GetSqlType(), length, 2 * length,
                                 metadata->GetPrecision(), 0, metadata->IsUnsigned());
}

// in_length and in_maxLength matter only to character and binary types; for the others in_data
// must point to a complete value of the type. in_precision gives the fractional digits of times
// and timestamps, and the unnamed parameter is ignored.
std::string TypeConverter::ConvertToString(SqlDataTypeUtilities& in_utilities, const void* in_data, int16_t in_sqlType,
                                           uint32_t in_length, uint32_t in_maxLength, int16_t in_precision, int16_t,
                                           bool in_isUnsigned)
{
    if (nullptr == in_data)
    {
        return std::string();
    }
    if (in_utilities.IsIntegerType(in_sqlType) || in_utilities.IsApproximateNumericType(in_sqlType))
    {
        return ConvertNumberToString(in_data, in_sqlType, in_isUnsigned);
    }
    // Clamped before the cast, because a precision of -1 would otherwise become 65535 fractional
    // digits.
    const uint16_t fraction = static_cast<uint16_t>(std::max<int16_t>(in_precision, 0));
    switch (in_sqlType)
    {
    case SQL_CHAR_CODE:
    case SQL_VARCHAR_CODE:
    case SQL_LONGVARCHAR_CODE:
        return std::string(static_cast<const char*>(in_data), std::min(in_length, in_maxLength));
    case SQL_WCHAR_CODE:
    case SQL_WVARCHAR_CODE:
    case SQL_WLONGVARCHAR_CODE:
        // The limit applies to the source length before conversion, so the UTF-8 result can be
        // longer than in_maxLength.
        return WideCharactersAsUTF8(in_data, std::min(in_length, in_maxLength));
    case SQL_NUMERIC_CODE:
    case SQL_DECIMAL_CODE:
        // From here to the GUID case, except for the formatting itself, everything rests on
        // in_data pointing to an object of the matching TDW class; raw column bytes would be
        // misread.
        return static_cast<const TDWExactNumericType*>(in_data)->ToString(true);
    // ODBC 2 and ODBC 3 use different codes for date, time and timestamp, so each of these cases
    // lists both.
    case SQL_DATE_CODE:
    case SQL_TYPE_DATE_CODE:
        return static_cast<const TDWDate*>(in_data)->ToString();
    case SQL_TIME_CODE:
    case SQL_TYPE_TIME_CODE:
        return static_cast<const TDWTime*>(in_data)->ToString(fraction, false);
    case SQL_TIMESTAMP_CODE:
    case SQL_TYPE_TIMESTAMP_CODE:
        return static_cast<const TDWTimestamp*>(in_data)->ToString(fraction, false);
    case SQL_GUID_CODE:
        return static_cast<const TDWGuid*>(in_data)->ToString();
    case SQL_BIT_CODE:
        // The byte is printed as a number and not reduced to a truth value: 1 gives "1", and 2
        // would give "2".
        return NumberConverter::ConvertUInt8ToString(Read<uint8_t>(in_data));
    case SQL_BINARY_CODE:
    case SQL_VARBINARY_CODE:
    case SQL_LONGVARBINARY_CODE:
        return BinaryAsHex(in_data, in_length, in_maxLength);
    default:
        // A type without a case is refused, so it cannot pass for an empty value.
        TAVROTHROW_INVALID_ARG_PARAM(L"in_sqlType");
    }
}

} // namespace Support
} // namespace Tavro
