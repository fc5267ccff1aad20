#include "SQLEngine/Materializer/ETIndexSeekPlanner.h"

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace Tavro {
namespace SQLEngine {

namespace {

bool IsOneOf(int16_t in_type, std::initializer_list<int16_t> in_types)
{
    return std::find(in_types.begin(), in_types.end(), in_type) != in_types.end();
}

bool IsExactNumeric(int16_t in_type)
{
    return IsOneOf(in_type, {SQL_NUMERIC, SQL_DECIMAL});
}

bool IsApproximateNumeric(int16_t in_type)
{
    return IsOneOf(in_type, {SQL_FLOAT, SQL_REAL, SQL_DOUBLE});
}

bool IsInteger(int16_t in_type)
{
    return IsOneOf(in_type, {SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT});
}

bool IsInterval(int16_t in_type)
{
    return (SQL_INTERVAL_YEAR <= in_type) && (in_type <= SQL_INTERVAL_MINUTE_TO_SECOND);
}

int32_t IntegerDigits(const Support::SqlTypeMetadata& in_type)
{
    return static_cast<int32_t>(in_type.GetPrecision()) - in_type.GetScale();
}

// What an integer key column holds without loss: the largest interval
// leading precision and the most integer digits of an exact numeric value,
// and the narrower types it takes whole. Unbounded where only signedness
// decides.
struct IntegerTarget
{
    int16_t m_type;
    uint64_t m_maxLeadingPrecision;
    int32_t m_maxIntegerDigits;
    std::array<int16_t, 4> m_widerThan;
};

constexpr uint64_t UNBOUNDED_LEADING = UINT64_MAX;
constexpr int16_t NO_TYPE = 0;

constexpr std::array<IntegerTarget, 4> INTEGER_TARGETS = {{
    {SQL_TINYINT, 2, 2, {SQL_BIT, NO_TYPE, NO_TYPE, NO_TYPE}},
    {SQL_SMALLINT, 4, 4, {SQL_BIT, SQL_TINYINT, NO_TYPE, NO_TYPE}},
    {SQL_INTEGER, UNBOUNDED_LEADING, 9, {SQL_BIT, SQL_TINYINT, SQL_SMALLINT, NO_TYPE}},
    {SQL_BIGINT, UNBOUNDED_LEADING, 18, {SQL_BIT, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER}},
}};

// The integer digits an exact numeric key needs to hold every value of a
// type that is not exact numeric.
struct DigitsNeeded
{
    int16_t m_type;
    int32_t m_digits;
};

constexpr std::array<DigitsNeeded, 5> DIGITS_NEEDED = {{
    {SQL_BIT, 2},
    {SQL_TINYINT, 4},
    {SQL_SMALLINT, 6},
    {SQL_INTEGER, 11},
    {SQL_BIGINT, 21},
}};

bool IsNarrowingToInteger(const IntegerTarget& in_target, const Support::SqlTypeMetadata& in_from,
                          const Support::SqlTypeMetadata& in_to)
{
    const int16_t from = in_from.GetSqlType();
    if (IsInterval(from))
    {
        return in_to.IsUnsigned() || (in_from.GetLengthOrIntervalPrecision() > in_target.m_maxLeadingPrecision);
    }
    if (IsExactNumeric(from))
    {
        return in_to.IsUnsigned() || (IntegerDigits(in_from) > in_target.m_maxIntegerDigits);
    }
    if (IsInteger(from) && !in_from.IsUnsigned() && in_to.IsUnsigned())
    {
        return true;
    }
    return std::find(in_target.m_widerThan.begin(), in_target.m_widerThan.end(), from) == in_target.m_widerThan.end();
}

bool IsNarrowingToApproximate(const Support::SqlTypeMetadata& in_from, const Support::SqlTypeMetadata& in_to)
{
    const int16_t from = in_from.GetSqlType();
    if (IsInterval(from) || IsExactNumeric(from))
    {
        return true;
    }
    if (IsInteger(from) && !in_from.IsUnsigned() && in_to.IsUnsigned())
    {
        return false;
    }
    return !IsInteger(from);
}

bool IsNarrowingToExactNumeric(const Support::SqlTypeMetadata& in_from, const Support::SqlTypeMetadata& in_to)
{
    if (in_to.GetScale() < 0)
    {
        return true;
    }
    const int32_t digits = IntegerDigits(in_to);
    const int16_t from = in_from.GetSqlType();
    if (IsInterval(from))
    {
        return static_cast<uint64_t>(std::max(digits, 0)) < in_from.GetLengthOrIntervalPrecision();
    }
    for (const DigitsNeeded& needed : DIGITS_NEEDED)
    {
        if (needed.m_type == from)
        {
            return digits < needed.m_digits;
        }
    }
    return true;
}

} // namespace

bool ETIndexSeekPlanner::IsNarrowingConversion(const Support::SqlTypeMetadata& in_from,
                                               const Support::SqlTypeMetadata& in_to)
{
    const int16_t from = in_from.GetSqlType();
    const int16_t to = in_to.GetSqlType();
    if (IsExactNumeric(from) && IsExactNumeric(to))
    {
        return (IntegerDigits(in_from) > IntegerDigits(in_to)) &&
               ((in_to.GetScale() >= 0) || (in_from.GetScale() <= in_to.GetScale()));
    }
    if ((from == to) && (in_from.IsUnsigned() == in_to.IsUnsigned()))
    {
        return false;
    }
    if (IsApproximateNumeric(from))
    {
        return true;
    }
    if (SQL_BIT == to)
    {
        return true;
    }
    for (const IntegerTarget& target : INTEGER_TARGETS)
    {
        if (target.m_type == to)
        {
            return IsNarrowingToInteger(target, in_from, in_to);
        }
    }
    if (IsApproximateNumeric(to))
    {
        return IsNarrowingToApproximate(in_from, in_to);
    }
    if (IsExactNumeric(to))
    {
        return IsNarrowingToExactNumeric(in_from, in_to);
    }
    // Character, binary, date and time, interval and GUID keys.
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
