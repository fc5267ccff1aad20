/*
 * Takes one field out of a timestamp or interval and delivers it as a 32-bit integer, or as an
 * exact number when the field is SECOND. The source type selects an ExtractFrom overload at
 * compile time: one for timestamps, one for single-field intervals, and a template that is driven
 * by the IntervalFields tables. The field is selected at run time by m_extractType, which starts
 * as unknown and has to be set before rows are read. A field that a timestamp or a table-driven
 * interval lacks ends in ThrowInvalidField.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETExtractFn.h"

#include "ETNumericFnSupport.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sqlext.h>

#include <array>
#include <iterator>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;
using namespace Support;

namespace {

// The position of a word is its SEExtractType code. GetExtractTypeFromEnum indexes the table with
// the code and SEGetExtractTypeFromString casts the index back, so the order here and in the enum
// must change together.
constexpr const SENameConstant* FIELD_WORDS[] = {
    &SE_SCALAR_EXTRACT_YEAR_STRING, &SE_SCALAR_EXTRACT_MONTH_STRING,   &SE_SCALAR_EXTRACT_DAY_STRING,
    &SE_SCALAR_EXTRACT_HOUR_STRING, &SE_SCALAR_EXTRACT_MINUTE_STRING,  &SE_SCALAR_EXTRACT_SECOND_STRING,
    &SE_SCALAR_EXTRACT_WEEK_STRING, &SE_SCALAR_EXTRACT_QUARTER_STRING, &SE_SCALAR_EXTRACT_DAYOFWEEK_STRING};

// The field word of YEAR to SECOND; empty for every other field.
tavro_wstring GetExtractTypeFromEnum(SEExtractType in_type)
{
    // The range test also keeps a code outside the table from being used as an index. The words
    // for week, quarter and day of week serve only the lookup by word.
    if ((in_type >= SE_EXTRACT_YEAR) && (in_type <= SE_EXTRACT_SECOND))
    {
        return FIELD_WORDS[in_type]->Get();
    }
    return tavro_wstring(L"");
}

// The fields of an interval type, by field code YEAR to MINUTE (null where
// the type has none), and how its SECOND is fitted.
template <class T>
struct IntervalFields;

// Slot n holds the member for field code n: 0 is YEAR, 1 MONTH, 2 DAY, 3 HOUR and 4 MINUTE. SECOND
// has no slot because its result also needs the fraction and a different result type.
template <class T>
using FieldsOf = std::array<uint32_t T::*, 5>;

template <>
struct IntervalFields<TDWYearMonthInterval>
{
    static constexpr FieldsOf<TDWYearMonthInterval> FIELDS = {&TDWYearMonthInterval::Year, &TDWYearMonthInterval::Month,
                                                              nullptr, nullptr, nullptr};
    static constexpr bool HAS_SECOND = false;
};
template <>
struct IntervalFields<TDWDayHourInterval>
{
    static constexpr FieldsOf<TDWDayHourInterval> FIELDS = {nullptr, nullptr, &TDWDayHourInterval::Day,
                                                            &TDWDayHourInterval::Hour, nullptr};
    static constexpr bool HAS_SECOND = false;
};
template <>
struct IntervalFields<TDWDayMinuteInterval>
{
    static constexpr FieldsOf<TDWDayMinuteInterval> FIELDS = {
        nullptr, nullptr, &TDWDayMinuteInterval::Day, &TDWDayMinuteInterval::Hour, &TDWDayMinuteInterval::Minute};
    static constexpr bool HAS_SECOND = false;
};
template <>
struct IntervalFields<TDWDaySecondInterval>
{
    static constexpr FieldsOf<TDWDaySecondInterval> FIELDS = {
        nullptr, nullptr, &TDWDaySecondInterval::Day, &TDWDaySecondInterval::Hour, &TDWDaySecondInterval::Minute};
    static constexpr bool HAS_SECOND = true;
};
template <>
struct IntervalFields<TDWHourMinuteInterval>
{
    static constexpr FieldsOf<TDWHourMinuteInterval> FIELDS = {nullptr, nullptr, nullptr, &TDWHourMinuteInterval::Hour,
                                                               &TDWHourMinuteInterval::Minute};
    static constexpr bool HAS_SECOND = false;
};
template <>
struct IntervalFields<TDWHourSecondInterval>
{
    static constexpr FieldsOf<TDWHourSecondInterval> FIELDS = {nullptr, nullptr, nullptr, &TDWHourSecondInterval::Hour,
                                                               &TDWHourSecondInterval::Minute};
    static constexpr bool HAS_SECOND = true;
};
template <>
struct IntervalFields<TDWMinuteSecondInterval>
{
    static constexpr FieldsOf<TDWMinuteSecondInterval> FIELDS = {nullptr, nullptr, nullptr, nullptr,
                                                                 &TDWMinuteSecondInterval::Minute};
    static constexpr bool HAS_SECOND = true;
};
template <>
struct IntervalFields<TDWSecondInterval>
{
    // With every slot null, SECOND is the sole field this type can deliver. It has a table, rather
    // than sharing the single-field overload, because its value carries a fraction.
    static constexpr FieldsOf<TDWSecondInterval> FIELDS = {nullptr, nullptr, nullptr, nullptr, nullptr};
    static constexpr bool HAS_SECOND = true;
};

// Being noreturn, it lets the ExtractFrom overloads end with this call although they must
// otherwise return a bool.
[[noreturn]] void ThrowInvalidField(int16_t in_sqlType, SEExtractType in_type)
{
    SETHROW(SE_ERR_INVALID_EXTRACT_TYPE, SqlDataTypeUtilities().GetStringForSqlType(in_sqlType),
            GetExtractTypeFromEnum(in_type));
}

bool DeliverInteger(ETDataRequest& io_request, uint32_t in_magnitude, bool in_isNegative)
{
    // Intervals keep magnitude and sign apart, so 3 with the negative flag becomes -3. The
    // widening comes before the minus because negating a uint32_t wraps: 3 would turn into
    // 4294967293.
    const int64_t value = in_isNegative ? -static_cast<int64_t>(in_magnitude) : static_cast<int64_t>(in_magnitude);
    ResultOf<int32_t>(io_request) = static_cast<int32_t>(value);
    return false;
}

// Whole seconds plus the fraction at its scale, fitted to the precision and
// scale, then negated for a negative source.
bool DeliverSeconds(ETDataRequest& io_request, uint32_t in_seconds, uint32_t in_fraction, int in_fractionScale,
                    unsigned short in_precision, short in_scale, bool in_isNegative)
{
    // The fraction is a whole count of units at its scale, so 12 seconds with a fraction of
    // 340000000 at scale 9 add up to 12.34.
    TDWExactNumericType seconds = TDWExactNumericType(static_cast<long long>(in_seconds), 0) +
                                  TDWExactNumericType(static_cast<long long>(in_fraction), in_fractionScale);
    // The fit is made on the unsigned magnitude, before the sign is considered.
    seconds.Adjust(in_precision, in_scale, nullptr);
    if (in_isNegative)
    {
        -seconds;
    }
    ResultOf<TDWExactNumericType>(io_request) = seconds;
    return false;
}

bool ExtractFrom(const TDWTimestamp& in_value, SEExtractType in_type, const SqlTypeMetadata& in_source,
                 ETDataRequest& io_request)
{
    switch (in_type)
    {
    case SE_EXTRACT_YEAR:
        // The year is assigned directly, since DeliverInteger takes an unsigned magnitude with a
        // separate sign.
        ResultOf<int32_t>(io_request) = in_value.Year;
        return false;
    case SE_EXTRACT_MONTH:
        return DeliverInteger(io_request, in_value.Month, false);
    case SE_EXTRACT_DAY:
        return DeliverInteger(io_request, in_value.Day, false);
    case SE_EXTRACT_HOUR:
        return DeliverInteger(io_request, in_value.Hour, false);
    case SE_EXTRACT_MINUTE:
        return DeliverInteger(io_request, in_value.Minute, false);
    case SE_EXTRACT_SECOND:
    {
        const short scale = in_source.GetPrecision();
        // A timestamp's fraction counts billionths whatever the precision of its column, hence the
        // fixed scale of 9. The result has the column's precision as its scale, plus two digits
        // for the whole seconds: at precision 3, second 12 with fraction 345000000 is fitted to
        // precision 5 and scale 3, giving 12.345.
        return DeliverSeconds(io_request, in_value.Second, in_value.Fraction, 9, static_cast<unsigned short>(scale + 2),
                              scale, false);
    }
    default:
        break;
    }
    // Both timestamp codes name the typed one here.
    ThrowInvalidField(SQL_TYPE_TIMESTAMP, in_type);
}

// The requested field is not looked at: the value holds a single number, which is returned with
// its sign whatever the field code, so this overload raises no invalid-field error.
bool ExtractFrom(const TDWSingleFieldInterval& in_value, SEExtractType, const SqlTypeMetadata&,
                 ETDataRequest& io_request)
{
    return DeliverInteger(io_request, in_value.Value, in_value.IsNegative);
}

// The two overloads above are preferred for their exact types, so this template is left with the
// types that have an IntervalFields specialisation. The primary template has no definition, so a
// new interval type without a table fails to compile.
template <class T>
bool ExtractFrom(const T& in_value, SEExtractType in_type, const SqlTypeMetadata& in_source, ETDataRequest& io_request)
{
    using Traits = IntervalFields<T>;
    // The range tests must come first because they guard the index. A null slot means that the
    // interval lacks the field: for a day-to-hour value, HOUR reads slot 3, while MONTH finds slot
    // 1 null and falls through to the error.
    if ((in_type >= SE_EXTRACT_YEAR) && (in_type < SE_EXTRACT_SECOND) && Traits::FIELDS[in_type])
    {
        return DeliverInteger(io_request, in_value.*(Traits::FIELDS[in_type]), in_value.IsNegative);
    }
    // Decided at compile time, so that Second and Fraction are not required of interval types
    // without a SECOND field.
    if constexpr (Traits::HAS_SECOND)
    {
        if (SE_EXTRACT_SECOND == in_type)
        {
            const short scale = in_source.GetPrecision();
            // A SECOND interval's whole part has its leading precision.
            const uint64_t whole = std::is_same_v<T, TDWSecondInterval> ? in_source.GetLengthOrIntervalPrecision() : 2;
            // Unlike a timestamp, an interval's fraction is already at the scale of its own
            // precision. With a scale of 3, a day-to-second value is fitted to precision 5 and
            // scale 3; a SECOND interval with a leading precision of 4 is fitted to precision 7
            // and scale 3.
            return DeliverSeconds(io_request, in_value.Second, in_value.Fraction, scale,
                                  static_cast<unsigned short>(whole + static_cast<uint64_t>(scale)), scale,
                                  in_value.IsNegative);
        }
    }
    // Reached for a null slot, for SECOND on a type without seconds, and for any code past SECOND.
    ThrowInvalidField(in_source.GetSqlType(), in_type);
}

} // namespace

// The inverse of the table: the index of the matching word is the code, so the word at index 4
// gives MINUTE. Week, quarter and day of week are recognised here although no ExtractFrom has a
// case for them. A word without a match gives SE_EXTRACT_UNKNOWN, the value an ETExtractFn starts
// with.
SEExtractType SEGetExtractTypeFromString(const tavro_wstring& in_word)
{
    for (size_t index = 0; index < std::size(FIELD_WORDS); ++index)
    {
        if (in_word.IsEqual(FIELD_WORDS[index]->Get(), false))
        {
            return static_cast<SEExtractType>(index);
        }
    }
    return SE_EXTRACT_UNKNOWN;
}

template <class T>
ETExtractFn<T>::ETExtractFn(std::vector<SqlTypeMetadata*>& in_metadata, AutoPtr<ETValueList> in_arguments)
    : ETBinaryFnT<unsigned char, T>(in_metadata, std::move(in_arguments)), m_extractType(SE_EXTRACT_UNKNOWN)
{
}

ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETExtractFn)

template <class T>
bool ETExtractFn<T>::RetrieveData(ETDataRequest& io_request)
{
    // The field word is the factory's to read; only the source is fetched.
    SqlData* const source = this->m_secondData.GetSqlData();
    // The holder is reused from row to row, so a NULL left by an earlier row is cleared before the
    // fetch.
    source->SetNull(false);
    this->m_secondArgument->RetrieveData(this->m_secondData);
    if (source->IsNull())
    {
        return SetNullResult(io_request);
    }
    // The metadata is that of the source argument, not of the result: its precision supplies the
    // scale of the seconds, and its SQL type is named in the interval errors.
    return ExtractFrom(*this->m_secondValue, m_extractType, *this->m_secondData.GetMetadata(), io_request);
}

#define ET_INSTANTIATE_EXTRACT(unused, T) template class ETExtractFn<T>;
ET_SCALAR_EXTRACT_SOURCE_TYPES_AS(unused, ET_INSTANTIATE_EXTRACT)
#undef ET_INSTANTIATE_EXTRACT

} // namespace SQLEngine
} // namespace Tavro
