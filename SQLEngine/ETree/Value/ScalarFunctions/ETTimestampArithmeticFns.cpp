#include "ETNumericFnSupport.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDateTimeFns.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/EncodingInfo.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <limits>
#include <tuple>
#include <utility>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;
using Support::tavro_wstring;
using Support::TDWTimestamp;
using Count = ETTimestampAddFn::Count;

namespace {

// The interval units, in the order their keywords are tried.
enum class Unit
{
    DAY,
    HOUR,
    MINUTE,
    YEAR,
    MONTH,
    SECOND,
    WEEK,
    QUARTER,
    FRAC_SECOND,
    NONE
};

constexpr const SENameConstant* UNIT_KEYWORDS[] = {
    &SE_SCALAR_INTERVAL_DAY,  &SE_SCALAR_INTERVAL_HOUR,    &SE_SCALAR_INTERVAL_MINUTE,
    &SE_SCALAR_INTERVAL_YEAR, &SE_SCALAR_INTERVAL_MONTH,   &SE_SCALAR_INTERVAL_SECOND,
    &SE_SCALAR_INTERVAL_WEEK, &SE_SCALAR_INTERVAL_QUARTER, &SE_SCALAR_INTERVAL_FRACTION};

// The keywords as narrow text, made once from the engine's constants (all
// upper-case ASCII).
const std::array<std::string, std::size(UNIT_KEYWORDS)>& NarrowKeywords()
{
    static const std::array<std::string, std::size(UNIT_KEYWORDS)> keywords = [] {
        std::array<std::string, std::size(UNIT_KEYWORDS)> texts;
        for (size_t index = 0; index < texts.size(); ++index)
        {
            texts[index] = UNIT_KEYWORDS[index]->Get().GetAsUTF8();
        }
        return texts;
    }();
    return keywords;
}

// Whether the bytes spell the keyword, letters in any case (ASCII case
// only, whatever the process's locale).
bool IsKeyword(std::string_view in_bytes, const std::string& in_keyword)
{
    if (in_bytes.size() != in_keyword.size())
    {
        return false;
    }
    for (size_t index = 0; index < in_bytes.size(); ++index)
    {
        const unsigned char byte = static_cast<unsigned char>(in_bytes[index]);
        const unsigned char upper =
            ((byte >= 'a') && (byte <= 'z')) ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
        if (upper != static_cast<unsigned char>(in_keyword[index]))
        {
            return false;
        }
    }
    return true;
}

// The keyword argument's unit, compared without case and as a whole. Text
// of one-byte code units is compared as it stands, without decoding (the row
// path allocates nothing); other text is decoded first.
Unit UnitOf(const ETDataRequest& in_keyword)
{
    Support::SqlData* const data = in_keyword.GetSqlData();
    const Support::SqlTypeMetadata* const type = in_keyword.GetMetadata();
    if (type->IsCharacterType() && (1 == Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding())))
    {
        const std::string_view bytes(static_cast<const char*>(data->GetBuffer()), data->GetLength());
        const auto& keywords = NarrowKeywords();
        for (size_t index = 0; index < keywords.size(); ++index)
        {
            if (IsKeyword(bytes, keywords[index]))
            {
                return static_cast<Unit>(index);
            }
        }
        return Unit::NONE;
    }
    const tavro_wstring decoded(*data);
    for (size_t index = 0; index < std::size(UNIT_KEYWORDS); ++index)
    {
        if (decoded.IsEqual(UNIT_KEYWORDS[index]->Get(), false))
        {
            return static_cast<Unit>(index);
        }
    }
    return Unit::NONE;
}

// Division rounding toward negative infinity, and its remainder.
Count FloorDivide(Count in_value, Count in_divisor)
{
    const Count quotient = in_value / in_divisor;
    return ((in_value % in_divisor) < 0) ? (quotient - 1) : quotient;
}

Support::tavro_wstring DecimalText(Count in_value)
{
    if ((in_value >= std::numeric_limits<long long>::min()) && (in_value <= std::numeric_limits<long long>::max()))
    {
        return Support::NumberConverter::ConvertInt64ToWString(static_cast<long long>(in_value));
    }
    // Beyond 64 bits only a year count reaches: write the digits by hand.
    const bool negative = in_value < 0;
    std::string digits;
    for (Count rest = in_value; 0 != rest; rest /= 10)
    {
        const int digit = static_cast<int>(rest % 10);
        digits.push_back(static_cast<char>('0' + (negative ? -digit : digit)));
    }
    if (negative)
    {
        digits.push_back('-');
    }
    std::reverse(digits.begin(), digits.end());
    return Support::tavro_wstring(digits);
}

unsigned short DaysOfMonth(const TDWTimestamp& in_value)
{
    return Support::TDWDate::GetNumberDays(in_value.Year, in_value.Month);
}

// A day past its month's end becomes the month's last day.
void TruncateDay(TDWTimestamp& io_value)
{
    const unsigned short length = DaysOfMonth(io_value);
    if ((io_value.Day >= 28) && (io_value.Day > length))
    {
        io_value.Day = length;
    }
}

// One carry step: the field takes the count; what leaves 0..base-1 goes on
// to the next wider field, a negative value borrowing.
template <class Field, class Next>
void Carry(Field& io_field, Count in_count, Count in_base, Next in_next)
{
    const Count value = static_cast<Count>(io_field) + in_count;
    if ((value >= 0) && (value < in_base))
    {
        io_field = static_cast<Field>(value);
        return;
    }
    const Count carried = FloorDivide(value, in_base);
    io_field = static_cast<Field>(value - in_base * carried);
    in_next(carried);
}

// Compares the fields of two timestamps as tuples: below 0 when the first
// is earlier.
template <class Tuple>
int CompareTuples(const Tuple& in_start, const Tuple& in_end)
{
    return (in_start < in_end) ? -1 : ((in_end < in_start) ? 1 : 0);
}

auto FromMonth(const TDWTimestamp& in_value)
{
    return std::make_tuple(in_value.Month, in_value.Day, in_value.Hour, in_value.Minute, in_value.Second,
                           in_value.Fraction);
}

auto FromDay(const TDWTimestamp& in_value)
{
    return std::make_tuple(in_value.Day, in_value.Hour, in_value.Minute, in_value.Second, in_value.Fraction);
}

// A whole count moved one toward zero when the rest of start is later
// (counting up) or earlier (counting down) than the rest of end.
long long CompleteUnits(long long in_count, int in_comparison)
{
    if ((in_comparison < 0) && (in_count < 0))
    {
        return in_count + 1;
    }
    if ((in_comparison > 0) && (in_count > 0))
    {
        return in_count - 1;
    }
    return in_count;
}

// The year difference, without a year 0 between a negative and a positive
// year.
long long YearDifference(const TDWTimestamp& in_start, const TDWTimestamp& in_end)
{
    long long years = static_cast<long long>(in_end.Year) - in_start.Year;
    if ((in_start.Year < 0) && (in_end.Year > 0))
    {
        --years;
    }
    else if ((in_start.Year > 0) && (in_end.Year < 0))
    {
        ++years;
    }
    return years;
}

// calculateDiffInMonths: the whole months from start to end.
void calculateDiffInMonths(const TDWTimestamp& in_start, const TDWTimestamp& in_end, long long& out_months)
{
    const long long months = YearDifference(in_start, in_end) * 12 + in_end.Month - in_start.Month;
    out_months = CompleteUnits(months, CompareTuples(FromDay(in_start), FromDay(in_end)));
}

// The whole fixed-length units by which end is later than start, from the
// exact nanoseconds between them and truncated toward zero: swapping the
// operands changes only the sign.
long long WholeUnits(Count in_nanoseconds, Count in_unit)
{
    return static_cast<long long>(in_nanoseconds / in_unit);
}

long long Difference(Unit in_unit, const TDWTimestamp& in_start, const TDWTimestamp& in_end)
{
    // The years of typed timestamps keep every count but nanoseconds within
    // 64 bits.
    const long long days = static_cast<long long>(in_end - in_start);
    const long long seconds = days * 86400 + (static_cast<long long>(in_end.Hour) - in_start.Hour) * 3600 +
                              (static_cast<long long>(in_end.Minute) - in_start.Minute) * 60 +
                              (static_cast<long long>(in_end.Second) - in_start.Second);
    const Count nanoseconds = static_cast<Count>(seconds) * 1000000000 +
                              (static_cast<Count>(in_end.Fraction) - static_cast<Count>(in_start.Fraction));
    constexpr Count SECOND = 1000000000;
    switch (in_unit)
    {
    case Unit::WEEK:
        return WholeUnits(nanoseconds, SECOND * 86400 * 7);
    case Unit::DAY:
        return WholeUnits(nanoseconds, SECOND * 86400);
    case Unit::HOUR:
        return WholeUnits(nanoseconds, SECOND * 3600);
    case Unit::MINUTE:
        return WholeUnits(nanoseconds, SECOND * 60);
    case Unit::SECOND:
        return WholeUnits(nanoseconds, SECOND);
    case Unit::FRAC_SECOND:
        if ((nanoseconds > std::numeric_limits<long long>::max()) ||
            (nanoseconds < std::numeric_limits<long long>::min()))
        {
            SETHROW(SE_ERR_SCALAR_FN_RANGE_ERROR, SE_TIMESTAMPDIFF_STR.Get());
        }
        return static_cast<long long>(nanoseconds);
    case Unit::YEAR:
        return CompleteUnits(YearDifference(in_start, in_end), CompareTuples(FromMonth(in_start), FromMonth(in_end)));
    case Unit::MONTH:
    case Unit::QUARTER:
    {
        long long months = 0;
        calculateDiffInMonths(in_start, in_end, months);
        return (Unit::MONTH == in_unit) ? months : (months / 3);
    }
    case Unit::NONE:
        break;
    }
    SETHROW(SE_ERR_INVALID_FIRST_ARG_FOR_TSDIFF);
}

} // namespace

ETTimestampAddFn::ETTimestampAddFn(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                                   Support::AutoPtr<ETValueList> in_arguments)
    : ETTernaryFnT<unsigned char, long long, TDWTimestamp>(in_metadata, std::move(in_arguments))
{
}

Support::tavro_wstring ETTimestampAddFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETTimestampAddFn");
}

bool ETTimestampAddFn::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const Unit unit = UnitOf(m_firstData);
    if (Unit::NONE == unit)
    {
        SETHROW(SE_ERR_INVALID_FIRST_ARG_FOR_TSADD);
    }
    // Changed in place: a year-range error may leave a partly moved value.
    TDWTimestamp& result = ResultOf<TDWTimestamp>(io_request);
    result = *m_thirdValue;
    const Count count = *m_secondValue;
    switch (unit)
    {
    case Unit::FRAC_SECOND:
        AdjustFraction(result, count);
        break;
    case Unit::SECOND:
        AdjustSecond(result, count);
        break;
    case Unit::MINUTE:
        AdjustMinute(result, count);
        break;
    case Unit::HOUR:
        AdjustHour(result, count);
        break;
    case Unit::DAY:
        AdjustDay(result, count);
        break;
    case Unit::WEEK:
        AdjustDay(result, count * 7);
        break;
    case Unit::MONTH:
        AdjustMonth(result, count);
        break;
    case Unit::QUARTER:
        AdjustMonth(result, count * 3);
        break;
    case Unit::YEAR:
        AdjustYear(result, count);
        break;
    case Unit::NONE:
        break;
    }
    return false;
}

void ETTimestampAddFn::AdjustFraction(TDWTimestamp& io_value, Count in_count)
{
    Carry(io_value.Fraction, in_count, 1000000000, [&](Count in_carry) { AdjustSecond(io_value, in_carry); });
}

void ETTimestampAddFn::AdjustSecond(TDWTimestamp& io_value, Count in_count)
{
    Carry(io_value.Second, in_count, 60, [&](Count in_carry) { AdjustMinute(io_value, in_carry); });
}

void ETTimestampAddFn::AdjustMinute(TDWTimestamp& io_value, Count in_count)
{
    Carry(io_value.Minute, in_count, 60, [&](Count in_carry) { AdjustHour(io_value, in_carry); });
}

void ETTimestampAddFn::AdjustHour(TDWTimestamp& io_value, Count in_count)
{
    Carry(io_value.Hour, in_count, 24, [&](Count in_carry) { AdjustDay(io_value, in_carry); });
}

void ETTimestampAddFn::AdjustDay(TDWTimestamp& io_value, Count in_count)
{
    // Month by month: a count too large for the calendar ends at the year
    // range, at most some 240,000 months away.
    Count day = io_value.Day + in_count;
    if (day >= 1)
    {
        for (unsigned short length = DaysOfMonth(io_value); day > length; length = DaysOfMonth(io_value))
        {
            day -= length;
            AdjustMonth(io_value, 1);
        }
    }
    else
    {
        while (day <= 0)
        {
            AdjustMonth(io_value, -1);
            day += DaysOfMonth(io_value);
        }
    }
    io_value.Day = static_cast<unsigned short>(day);
}

void ETTimestampAddFn::AdjustMonth(TDWTimestamp& io_value, Count in_count)
{
    const Count month = io_value.Month + in_count;
    // Within the year no division is needed (128-bit division is slow).
    if ((month >= 1) && (month <= 12))
    {
        io_value.Month = static_cast<unsigned short>(month);
    }
    else
    {
        const Count years = FloorDivide(month - 1, 12);
        io_value.Month = static_cast<unsigned short>(month - 1 - 12 * years + 1);
        AdjustYear(io_value, years);
    }
    TruncateDay(io_value);
}

void ETTimestampAddFn::AdjustYear(TDWTimestamp& io_value, Count in_count)
{
    Count year = io_value.Year + in_count;
    // There is no year 0.
    if ((io_value.Year > 0) && (year <= 0))
    {
        --year;
    }
    else if ((io_value.Year < 0) && (year >= 0))
    {
        ++year;
    }
    if ((year < -9999) || (year > 9999))
    {
        SETHROW(SE_ERR_SCALAR_FN_YEAR_RANGE_ERROR, DecimalText(year));
    }
    io_value.Year = static_cast<short>(year);
    TruncateDay(io_value);
}

ETTimestampDiffFn::ETTimestampDiffFn(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                                     Support::AutoPtr<ETValueList> in_arguments)
    : ETTernaryFnT<unsigned char, TDWTimestamp, TDWTimestamp>(in_metadata, std::move(in_arguments))
{
}

Support::tavro_wstring ETTimestampDiffFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETTimestampDiffFn");
}

bool ETTimestampDiffFn::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const Unit unit = UnitOf(m_firstData);
    ResultOf<long long>(io_request) = Difference(unit, *m_secondValue, *m_thirdValue);
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
