// Reading the value images of binary parameters. Every field is read from
// its offset in the image and the value is built through its class, so an
// image with a field the class cannot hold is refused instead of stored.

#include "Support/TypedDataWrapper/Conversions/BinaryCToSqlFunctors.h"

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidFunctors.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/IntegerCToSqlFunctors.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

#include <cstddef>
#include <type_traits>

namespace Tavro {
namespace Support {
namespace BinaryParameters {
namespace {

typedef const unsigned char* Image;

constexpr uint32_t MAX_FRACTION = 999999999;

template <class T>
T Field(Image in_image, size_t in_offset)
{
    T value;
    std::memcpy(&value, in_image + in_offset, sizeof(T));
    return value;
}

template <class T>
bool Store(const T& in_value, void* in_target)
{
    std::memcpy(in_target, static_cast<const void*>(&in_value), sizeof(T));
    return true;
}

bool ReadBit(Image in_image, void* in_target)
{
    // An SQL bit is 0 or 1; any other byte would be read differently by
    // every consumer.
    return in_image[0] <= 1 && Store(in_image[0], in_target);
}

// The exact numeric image: negated scale at 0, 14 magnitude words at 4, the
// word count at 60, the sign at 64 and the invalid mark at 65.
bool ReadExactNumeric(Image in_image, void* in_target)
{
    const unsigned short wordCount = Field<unsigned short>(in_image, 60);
    const signed char sign = Field<signed char>(in_image, 64);
    if (wordCount > LargeInteger::WORD_ARRAY_SIZE || (1 != sign && -1 != sign) || 0 != in_image[65])
    {
        return false;
    }
    unsigned int words[LargeInteger::WORD_ARRAY_SIZE];
    std::memcpy(words, in_image + 4, sizeof(words));
    unsigned short used = wordCount;
    while (used > 0 && 0 == words[used - 1])
    {
        --used;
    }
    return Store(TDWExactNumericType(LargeInteger(words, used), Field<int32_t>(in_image, 0), sign), in_target);
}

bool ReadDate(Image in_image, void* in_target)
{
    const short year = Field<short>(in_image, 0);
    const unsigned short month = Field<unsigned short>(in_image, 2);
    const unsigned short day = Field<unsigned short>(in_image, 4);
    return TDWDate::Validate(year, month, day) && Store(TDWDate(year, month, day), in_target);
}

// Packed: hour, minute and second at 0, 2 and 4, the fraction at 6.
bool ReadTime(Image in_image, void* in_target)
{
    const unsigned short hour = Field<unsigned short>(in_image, 0);
    const unsigned short minute = Field<unsigned short>(in_image, 2);
    const unsigned short second = Field<unsigned short>(in_image, 4);
    const uint32_t fraction = Field<uint32_t>(in_image, 6);
    return TDWTime::Validate(hour, minute, second, fraction) &&
           Store(TDWTime(hour, minute, second, fraction), in_target);
}

bool ReadTimestamp(Image in_image, void* in_target)
{
    TDWTimestamp value;
    value.Year = Field<short>(in_image, 0);
    value.Month = Field<unsigned short>(in_image, 2);
    value.Day = Field<unsigned short>(in_image, 4);
    value.Hour = Field<unsigned short>(in_image, 6);
    value.Minute = Field<unsigned short>(in_image, 8);
    value.Second = Field<unsigned short>(in_image, 10);
    value.Fraction = Field<uint32_t>(in_image, 12);
    return value.IsValid() && Store(value, in_target);
}

template <class V, class = void>
struct HasFraction : std::false_type
{
};

template <class V>
struct HasFraction<V, std::void_t<decltype(V::Fraction)>> : std::true_type
{
};

// The classes check their whole fields; a fraction counts nanoseconds.
template <class V>
bool IsValidInterval(const V& in_value)
{
    if constexpr (HasFraction<V>::value)
    {
        if (in_value.Fraction > MAX_FRACTION)
        {
            return false;
        }
    }
    return in_value.IsValid();
}

// An interval image: its unsigned 32-bit fields from offset 0 in the class's
// order, then the negative flag byte.
template <class V>
bool ReadInterval(Image in_image, void* in_target)
{
    constexpr size_t flagOffset = offsetof(V, IsNegative);
    static_assert(0 == flagOffset % sizeof(uint32_t), "the fields are 32-bit words before the flag");
    const unsigned char flag = in_image[flagOffset];
    if (flag > 1)
    {
        return false;
    }
    V value;
    uint32_t fields[flagOffset / sizeof(uint32_t)];
    std::memcpy(fields, in_image, sizeof(fields));
    static_assert(sizeof(fields) == offsetof(V, IsNegative), "nothing else before the flag");
    std::memcpy(static_cast<void*>(&value), fields, sizeof(fields));
    value.IsNegative = (1 == flag);
    return IsValidInterval(value) && Store(value, in_target);
}

bool ReadGuid(Image in_image, void* in_target)
{
    const unsigned char validity = in_image[16];
    if (validity > 1)
    {
        return false;
    }
    TDWGuid value;
    value.Data1 = Field<uint32_t>(in_image, 0);
    value.Data2 = Field<uint16_t>(in_image, 4);
    value.Data3 = Field<uint16_t>(in_image, 6);
    std::memcpy(value.Data4, in_image + 8, sizeof(value.Data4));
    value.Valid = (1 == validity);
    return Store(value, in_target);
}

} // namespace

uint64_t GetCopyCapacity(TDWType in_sql, const SqlTypeMetadata& in_sqlMeta)
{
    const uint64_t length = in_sqlMeta.GetLengthOrIntervalPrecision();
    if (IsSqlBinaryType(in_sql))
    {
        return length;
    }
    // The bytes go in unchanged, so the column holds its length in code units.
    const uint64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_sqlMeta.GetEncoding());
    return length > UINT64_MAX / unit ? UINT64_MAX : length * unit;
}

bool ReadValueImage(TDWType in_sql, const void* in_image, void* in_target)
{
    const Image image = static_cast<Image>(in_image);
    switch (in_sql)
    {
    case TDW_SQL_BIT:
        return ReadBit(image, in_target);
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return ReadExactNumeric(image, in_target);
    case TDW_SQL_TYPE_DATE:
        return ReadDate(image, in_target);
    case TDW_SQL_TYPE_TIME:
        return ReadTime(image, in_target);
    case TDW_SQL_TYPE_TIMESTAMP:
        return ReadTimestamp(image, in_target);
    case TDW_SQL_INTERVAL_YEAR:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
        return ReadInterval<TDWSingleFieldInterval>(image, in_target);
    case TDW_SQL_INTERVAL_SECOND:
        return ReadInterval<TDWSecondInterval>(image, in_target);
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return ReadInterval<TDWYearMonthInterval>(image, in_target);
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return ReadInterval<TDWDayHourInterval>(image, in_target);
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return ReadInterval<TDWDayMinuteInterval>(image, in_target);
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return ReadInterval<TDWDaySecondInterval>(image, in_target);
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return ReadInterval<TDWHourMinuteInterval>(image, in_target);
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return ReadInterval<TDWHourSecondInterval>(image, in_target);
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return ReadInterval<TDWMinuteSecondInterval>(image, in_target);
    case TDW_SQL_GUID:
        return ReadGuid(image, in_target);
    default:
        // Integers and floating-point numbers: every bit pattern is a value.
        std::memcpy(in_target, in_image, GetSqlValueSize(in_sql));
        return true;
    }
}

} // namespace BinaryParameters

void RegisterBitBinaryGuidCToSqlCells(CToSqlConverterTable& io_table)
{
    RegisterCToSqlCells<CToSqlFamily::BIT_BINARY_GUID, TDW_C_BIT, TDW_C_GUID>(io_table);
}

} // namespace Support
} // namespace Tavro
