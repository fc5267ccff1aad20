#include "Support/TypedDataWrapper/Conversions/SqlToSqlBinaryGuidConverters.h"

#include "Support/AutoPtr.h"
#include "Support/TypeConverter.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToNumberConverters.h"
#include "Support/TypedDataWrapper/Conversions/TextParsing.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/tavro_wstring.h"

#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

// The images below are written field by field from these layouts.
static_assert(sizeof(TDWDate) == 6 && sizeof(TDWTimestamp) == 16 && sizeof(TDWGuid) == 20,
              "the date, timestamp and GUID value classes");
static_assert(sizeof(TDWExactNumericType) == 68 && LargeInteger::WORD_ARRAY_SIZE == 14, "the exact value class");
static_assert(sizeof(TDWSingleFieldInterval) == 8 && sizeof(TDWSecondInterval) == 12 &&
                  sizeof(TDWYearMonthInterval) == 12 && sizeof(TDWDayHourInterval) == 12 &&
                  sizeof(TDWDayMinuteInterval) == 16 && sizeof(TDWDaySecondInterval) == 24 &&
                  sizeof(TDWHourMinuteInterval) == 12 && sizeof(TDWHourSecondInterval) == 20 &&
                  sizeof(TDWMinuteSecondInterval) == 16,
              "the interval value classes");

namespace {

/// One interval type whose value class is T (the image depends on the
/// fields, not on which of the kinds sharing the class it is).
template <class T>
struct IntervalKindOf
{
    static constexpr TDWType value = TDW_SQL_NOTYPE;
};

#define FERROW_IMAGE_KIND(CLASS, TDW)                                                                              \
    template <>                                                                                                    \
    struct IntervalKindOf<CLASS>                                                                                   \
    {                                                                                                              \
        static constexpr TDWType value = TDW;                                                                      \
    }
FERROW_IMAGE_KIND(TDWSingleFieldInterval, TDW_SQL_INTERVAL_DAY);
FERROW_IMAGE_KIND(TDWSecondInterval, TDW_SQL_INTERVAL_SECOND);
FERROW_IMAGE_KIND(TDWYearMonthInterval, TDW_SQL_INTERVAL_YEAR_TO_MONTH);
FERROW_IMAGE_KIND(TDWDayHourInterval, TDW_SQL_INTERVAL_DAY_TO_HOUR);
FERROW_IMAGE_KIND(TDWDayMinuteInterval, TDW_SQL_INTERVAL_DAY_TO_MINUTE);
FERROW_IMAGE_KIND(TDWDaySecondInterval, TDW_SQL_INTERVAL_DAY_TO_SECOND);
FERROW_IMAGE_KIND(TDWHourMinuteInterval, TDW_SQL_INTERVAL_HOUR_TO_MINUTE);
FERROW_IMAGE_KIND(TDWHourSecondInterval, TDW_SQL_INTERVAL_HOUR_TO_SECOND);
FERROW_IMAGE_KIND(TDWMinuteSecondInterval, TDW_SQL_INTERVAL_MINUTE_TO_SECOND);
#undef FERROW_IMAGE_KIND

template <class T>
constexpr bool IS_INTERVAL = TDW_SQL_NOTYPE != IntervalKindOf<T>::value;

template <class F>
unsigned char* Put(unsigned char* io_at, F in_field)
{
    std::memcpy(io_at, &in_field, sizeof(F));
    return io_at + sizeof(F);
}

int HexValue(char in_digit)
{
    if (in_digit >= '0' && in_digit <= '9')
    {
        return in_digit - '0';
    }
    if (in_digit >= 'A' && in_digit <= 'F')
    {
        return in_digit - 'A' + 10;
    }
    if (in_digit >= 'a' && in_digit <= 'f')
    {
        return in_digit - 'a' + 10;
    }
    return -1;
}

AutoPtr<ConversionResult> HexToBinary(const char* in_text, size_t in_length, SqlData& io_target)
{
    const uint32_t bytes = static_cast<uint32_t>(in_length / 2);
    io_target.SetLength(bytes);
    io_target.SetConvertedLength(bytes);
    unsigned char* const out = static_cast<unsigned char*>(io_target.GetBuffer());
    for (uint32_t index = 0; index < bytes; ++index)
    {
        const int high = HexValue(in_text[2 * index]);
        const int low = HexValue(in_text[2 * index + 1]);
        if (high < 0 || low < 0)
        {
            return ConversionResult::INVALID_CHAR_VAL_FOR_CAST();
        }
        out[index] = static_cast<unsigned char>(high << 4 | low);
    }
    return AutoPtr<ConversionResult>();
}

bool HasAffixes(const char* in_text, size_t in_length, const char* in_prefix, const char* in_suffix)
{
    const size_t prefix = std::strlen(in_prefix);
    const size_t suffix = std::strlen(in_suffix);
    return in_length >= prefix + suffix && 0 == std::memcmp(in_text, in_prefix, prefix) &&
           0 == std::memcmp(in_text + in_length - suffix, in_suffix, suffix);
}

} // namespace

template <class T>
size_t BinaryImageSize()
{
    if constexpr (std::is_same<T, TDWTime>::value)
    {
        // Hour, minute and second, then the fraction with no gap.
        return 10;
    }
    else
    {
        return sizeof(T);
    }
}

template <class T>
void WriteBinaryImage(const T& in_value, unsigned char* out_image)
{
    if constexpr (std::is_arithmetic<T>::value)
    {
        Put(out_image, in_value);
    }
    else if constexpr (std::is_same<T, TDWExactNumericType>::value)
    {
        std::memset(out_image, 0, sizeof(T));
        const LargeInteger& magnitude = in_value.GetMagnitude();
        unsigned char* at = Put(out_image, static_cast<int32_t>(in_value.GetExponent()));
        std::memcpy(at, magnitude.GetWords(), 4 * LargeInteger::WORD_ARRAY_SIZE);
        at = Put(at + 4 * LargeInteger::WORD_ARRAY_SIZE, static_cast<uint16_t>(magnitude.GetWordCount()));
        at = Put(at + 2, static_cast<signed char>(in_value.GetSign() < 0 ? -1 : 1));
        Put(at, static_cast<unsigned char>(in_value.IsValid() ? 0 : 1));
    }
    else if constexpr (std::is_same<T, TDWDate>::value)
    {
        Put(Put(Put(out_image, in_value.Year), in_value.Month), in_value.Day);
    }
    else if constexpr (std::is_same<T, TDWTime>::value)
    {
        Put(Put(Put(Put(out_image, in_value.Hour), in_value.Minute), in_value.Second), in_value.Fraction);
    }
    else if constexpr (std::is_same<T, TDWTimestamp>::value)
    {
        unsigned char* const time = Put(Put(Put(out_image, in_value.Year), in_value.Month), in_value.Day);
        Put(Put(Put(Put(time, in_value.Hour), in_value.Minute), in_value.Second), in_value.Fraction);
    }
    else
    {
        static_assert(IS_INTERVAL<T>, "numbers, exact decimals, dates, times and intervals");
        constexpr TDWType kind = IntervalKindOf<T>::value;
        StoreSqlInterval<kind>(LoadSqlInterval<kind>(&in_value), out_image);
    }
}

template <class T>
AutoPtr<ConversionResult> FixedToBinaryCvt<T>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const uint32_t size = static_cast<uint32_t>(BinaryImageSize<T>());
    in_target.SetConvertedLength(size);
    in_target.SetLength(size);
    T value;
    std::memcpy(static_cast<void*>(&value), in_source.GetBuffer(), sizeof(T));
    if constexpr (std::is_same<T, TDWTime>::value)
    {
        unsigned char image[10];
        WriteBinaryImage(value, image);
        std::memcpy(in_target.GetBuffer(), image, sizeof(image));
    }
    else
    {
        WriteBinaryImage(value, static_cast<unsigned char*>(in_target.GetBuffer()));
    }
    return AutoPtr<ConversionResult>();
}

template <class V>
AutoPtr<ConversionResult> VarLenToBinCvt<V>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    return SqlToSqlImpl::ReadSourceText<SqlToSql::IsWideText<V>()>(
        in_source, [&in_target](const char* in_text, size_t in_length) {
            return HexToBinary(in_text, in_length, in_target);
        });
}

template <class V>
AutoPtr<ConversionResult> BinaryCvt<V>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    constexpr bool wide = SqlToSql::IsWideText<V>();
    const uint8_t* const bytes = static_cast<const uint8_t*>(in_source.GetBuffer());
    // 2n characters of u bytes each, formed in 64 bits: past 4 GiB the
    // holder's length would wrap and the text come out short.
    const uint64_t characters = 2 * uint64_t{in_source.GetLength()};
    const uint32_t length = SqlToSql::TextByteLength(characters, SqlToSql::TextUnitBytes(in_target, wide));
    in_target.SetLength(length);
    in_target.SetConvertedLength(length);
    if (0 == characters)
    {
        return AutoPtr<ConversionResult>();
    }
    if constexpr (!wide)
    {
        TypeConverter::ConvertToHexString(bytes, in_source.GetLength(), static_cast<char*>(in_target.GetBuffer()),
                                          false);
    }
    else
    {
        AutoArrayPtr<char> digits(static_cast<size_t>(characters));
        TypeConverter::ConvertToHexString(bytes, in_source.GetLength(), digits.Get(), false);
        SqlToSql::WidenAscii(digits.Get(), static_cast<size_t>(characters), in_target.GetMetadata()->GetEncoding(),
                             static_cast<unsigned char*>(in_target.GetBuffer()));
    }
    return AutoPtr<ConversionResult>();
}

namespace SqlToSqlImpl {

AutoPtr<ConversionResult> StringToGuid(const char* in_text, size_t in_length, bool in_strict, TDWGuid& out_guid)
{
    const char* text = in_text;
    size_t length = in_length;
    while (0 < length && ' ' == *text)
    {
        ++text;
        --length;
    }
    while (0 < length && ' ' == text[length - 1])
    {
        --length;
    }
    bool parsed = 0 < length;
    // The escape is only taken for a text long enough to hold one.
    constexpr size_t ESCAPE_LENGTH = 45;
    if (parsed && '{' == *text && length >= ESCAPE_LENGTH)
    {
        parsed = HasAffixes(text, length, "{guid '", "'}");
        text += 7;
        length -= 9;
    }
    if (parsed)
    {
        out_guid.Set(text, length, false);
        parsed = out_guid.IsValid();
    }
    if (parsed)
    {
        return AutoPtr<ConversionResult>();
    }
    return in_strict ? ConversionResult::INVALID_CHAR_VAL_FOR_CAST()
                     : ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_INVALID);
}

} // namespace SqlToSqlImpl

template <class V>
AutoPtr<ConversionResult> CharToGuidCvt<V>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    in_target.SetConvertedLength(sizeof(TDWGuid));
    TDWGuid& guid = SqlToSql::ValueIn<TDWGuid>(in_target);
    return SqlToSqlImpl::ReadSourceText<SqlToSql::IsWideText<V>()>(
        in_source, [&guid](const char* in_text, size_t in_length) {
            return SqlToSqlImpl::StringToGuid(in_text, in_length, false, guid);
        });
}

template <class V>
AutoPtr<ConversionResult> CharToGuidCvt<V>::Convert(SqlCData& in_source, SqlData& in_target)
{
    if (in_source.IsNull())
    {
        in_target.SetNull(true);
        return AutoPtr<ConversionResult>();
    }
    in_target.SetNull(false);
    in_target.SetConvertedLength(sizeof(TDWGuid));
    TDWGuid& guid = SqlToSql::ValueIn<TDWGuid>(in_target);
    const char* const text = static_cast<const char*>(in_source.GetData()) + in_source.GetOffset();
    const size_t length = static_cast<size_t>(in_source.GetDataLength());
    if constexpr (SqlToSql::IsWideText<V>())
    {
        NarrowedText narrowed;
        if (!narrowed.Narrow(text, static_cast<int64_t>(length), tavro_wstring::s_driverManagerEncoding))
        {
            return ConversionResult::INVALID_CHAR_VAL_FOR_CAST();
        }
        return SqlToSqlImpl::StringToGuid(narrowed.GetText(), narrowed.GetLength(), true, guid);
    }
    else
    {
        return SqlToSqlImpl::StringToGuid(text, length, true, guid);
    }
}

template <class V>
AutoPtr<ConversionResult> GuidToCharCvt<V>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    char text[37];
    SqlToSql::ValueIn<TDWGuid>(in_source).ToCharArray(text, true);
    SqlToSql::WriteText(text, 36, in_target, SqlToSql::IsWideText<V>());
    return AutoPtr<ConversionResult>();
}

#define FERROW_FIXED_IMAGE(T)                                                                                      \
    template size_t BinaryImageSize<T>();                                                                          \
    template void WriteBinaryImage<T>(const T&, unsigned char*);                                                   \
    template class FixedToBinaryCvt<T>;
FERROW_FIXED_IMAGE(int8_t)
FERROW_FIXED_IMAGE(uint8_t)
FERROW_FIXED_IMAGE(int16_t)
FERROW_FIXED_IMAGE(uint16_t)
FERROW_FIXED_IMAGE(int32_t)
FERROW_FIXED_IMAGE(uint32_t)
FERROW_FIXED_IMAGE(int64_t)
FERROW_FIXED_IMAGE(uint64_t)
FERROW_FIXED_IMAGE(float)
FERROW_FIXED_IMAGE(double)
FERROW_FIXED_IMAGE(TDWExactNumericType)
FERROW_FIXED_IMAGE(TDWDate)
FERROW_FIXED_IMAGE(TDWTime)
FERROW_FIXED_IMAGE(TDWTimestamp)
FERROW_FIXED_IMAGE(TDWSingleFieldInterval)
FERROW_FIXED_IMAGE(TDWSecondInterval)
FERROW_FIXED_IMAGE(TDWYearMonthInterval)
FERROW_FIXED_IMAGE(TDWDayHourInterval)
FERROW_FIXED_IMAGE(TDWDayMinuteInterval)
FERROW_FIXED_IMAGE(TDWDaySecondInterval)
FERROW_FIXED_IMAGE(TDWHourMinuteInterval)
FERROW_FIXED_IMAGE(TDWHourSecondInterval)
FERROW_FIXED_IMAGE(TDWMinuteSecondInterval)
#undef FERROW_FIXED_IMAGE

template class VarLenToBinCvt<char*>;
template class VarLenToBinCvt<wchar_t*>;
template class BinaryCvt<char*>;
template class BinaryCvt<wchar_t*>;
template class CharToGuidCvt<char*>;
template class CharToGuidCvt<wchar_t*>;
template class GuidToCharCvt<char*>;
template class GuidToCharCvt<wchar_t*>;

} // namespace Support
} // namespace Tavro
