/*
 * Re-expresses an interval in the fields of another interval kind and moves intervals between the
 * ODBC structure and IntervalFields. Units are indexed from coarse to fine. Re-expression first
 * works out the target's leading field, by folding coarser source fields into it or by splitting
 * the source's leading field across the target, and then copies or drops the finer fields.
 * Overflow and loss are returned in IntervalReexpression for the caller to judge.
 */
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"

#include <algorithm>
#include <limits>

namespace Tavro {
namespace Support {

namespace {

// Past the last unit this gives an index beyond the fields. ReexpressInterval uses it only as a
// loop start, so that loop then does not run.
IntervalUnit NextUnit(IntervalUnit in_unit)
{
    return static_cast<IntervalUnit>(UnitIndex(in_unit) + 1);
}

// The target's leading field from the source's fields down to the target's
// leading unit, each counted in that unit.
uint64_t Fold(const IntervalFields& in_source, IntervalKind in_from, IntervalUnit in_leading)
{
    const int last = UnitIndex(std::min(in_from.last, in_leading));
    // 64 bits are enough for the largest field: 4294967295 days are about 3.7e14 seconds. For
    // example, 2 days 5 hours folded to HOUR give 2 * 24 + 5 = 53.
    uint64_t total = 0;
    for (int index = UnitIndex(in_from.first); index <= last; ++index)
    {
        total += uint64_t{in_source.units[index]} * UnitsPer(static_cast<IntervalUnit>(index), in_leading);
    }
    return total;
}

// The source's leading field handed down the target's fields from its
// leading unit to the source's leading unit, as far as the target has
// fields; returns what is left below the target's last unit.
uint64_t Split(const IntervalFields& in_source, IntervalKind in_from, IntervalKind in_to, IntervalFields& out_target,
               uint64_t& out_leading)
{
    uint64_t rest = in_source[in_from.first];
    const int last = UnitIndex(std::min(in_to.last, in_from.first));
    for (int index = UnitIndex(in_to.first); index <= last; ++index)
    {
        // Splitting 1501 minutes into DAY TO HOUR: 1501 / 1440 is 1 day with 61 left, 61 / 60 is 1
        // hour with 1 left, and that 1 is returned.
        const uint64_t size = UnitsPer(static_cast<IntervalUnit>(index), in_from.first);
        const uint64_t count = rest / size;
        rest %= size;
        if (index == UnitIndex(in_to.first))
        {
            // Kept in 64 bits and not stored here, because ReexpressInterval checks the range for
            // folding and splitting alike.
            out_leading = count;
        }
        else
        {
            out_target.units[index] = static_cast<uint32_t>(count);
        }
    }
    return rest;
}

} // namespace

IntervalReexpression ReexpressInterval(const IntervalFields& in_source, IntervalKind in_from, IntervalKind in_to,
                                       IntervalFields& out_target)
{
    IntervalReexpression outcome;
    out_target = IntervalFields();
    out_target.isNegative = in_source.isNegative;

    IntervalUnit firstFine;
    if (in_from.first <= in_to.first)
    {
        outcome.folded = in_from.first < in_to.first;
        outcome.leadingTotal = Fold(in_source, in_from, in_to.first);
        // Source fields down to the target's leading unit are already in the total, so copying
        // starts one unit below it.
        firstFine = NextUnit(in_to.first);
    }
    else
    {
        const uint64_t rest = Split(in_source, in_from, in_to, out_target, outcome.leadingTotal);
        outcome.droppedNonZero = 0 != rest;
        // Split used up only the source's leading field, so its finer fields start right after
        // that one.
        firstFine = NextUnit(in_from.first);
    }
    // A total above 32 bits is stored as 0; callers must look at leadingTotal to tell this from a
    // real zero.
    out_target[in_to.first] =
        outcome.leadingTotal <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(outcome.leadingTotal) : 0;

    // The source's finer fields: copied where the target has their unit,
    // dropped otherwise.
    for (int index = UnitIndex(firstFine); index <= UnitIndex(in_from.last); ++index)
    {
        const IntervalUnit unit = static_cast<IntervalUnit>(index);
        const uint32_t value = in_source[unit];
        if (in_to.Has(unit))
        {
            out_target[unit] = value;
            // An out-of-range value, such as 75 minutes below an hour field, is copied all the
            // same and only flagged.
            outcome.copiedOutOfRange = outcome.copiedOutOfRange || value >= NonLeadingRange(unit);
        }
        else
        {
            outcome.droppedNonZero = outcome.droppedNonZero || 0 != value;
        }
    }

    if (in_from.HasSeconds())
    {
        if (in_to.HasSeconds())
        {
            // Copied without any change of precision; ConvertToCInterval replaces it with the
            // rescaled value.
            out_target.fraction = in_source.fraction;
        }
        else
        {
            outcome.droppedNonZero = outcome.droppedNonZero || 0 != in_source.fraction;
        }
    }
    return outcome;
}

// in_kind alone decides which union member is read; interval_type is not consulted. Values in
// structure fields that the kind lacks are ignored.
IntervalFields LoadCInterval(const SQL_INTERVAL_STRUCT& in_source, IntervalKind in_kind)
{
    IntervalFields fields;
    // ODBC's SQL_TRUE marks a negative interval; any other value is positive.
    fields.isNegative = 1 == in_source.interval_sign;
    if (in_kind.IsYearMonth())
    {
        const SQL_YEAR_MONTH_STRUCT& yearMonth = in_source.intval.year_month;
        fields[IntervalUnit::YEAR] = in_kind.Has(IntervalUnit::YEAR) ? yearMonth.year : 0;
        fields[IntervalUnit::MONTH] = in_kind.Has(IntervalUnit::MONTH) ? yearMonth.month : 0;
        return fields;
    }
    const SQL_DAY_SECOND_STRUCT& daySecond = in_source.intval.day_second;
    const uint32_t values[] = {daySecond.day, daySecond.hour, daySecond.minute, daySecond.second};
    for (int index = UnitIndex(in_kind.first); index <= UnitIndex(in_kind.last); ++index)
    {
        // The array starts at DAY, so the unit index is shifted: DAY reads values[0] and SECOND
        // reads values[3].
        fields.units[index] = values[index - UnitIndex(IntervalUnit::DAY)];
    }
    fields.fraction = in_kind.HasSeconds() ? daySecond.fraction : 0;
    return fields;
}

void StoreCInterval(const IntervalFields& in_fields, IntervalKind in_kind, SQL_INTERVAL_STRUCT& out_target)
{
    // Clears the fields outside the kind, since the code below fills in only the units the kind
    // has.
    std::memset(&out_target, 0, sizeof(out_target));
    out_target.interval_type = in_kind.code;
    out_target.interval_sign = in_fields.isNegative ? 1 : 0;
    if (in_kind.IsYearMonth())
    {
        SQL_YEAR_MONTH_STRUCT& yearMonth = out_target.intval.year_month;
        yearMonth.year = in_kind.Has(IntervalUnit::YEAR) ? in_fields[IntervalUnit::YEAR] : 0;
        yearMonth.month = in_kind.Has(IntervalUnit::MONTH) ? in_fields[IntervalUnit::MONTH] : 0;
        return;
    }
    SQL_DAY_SECOND_STRUCT& daySecond = out_target.intval.day_second;
    SQLUINTEGER* const values[] = {&daySecond.day, &daySecond.hour, &daySecond.minute, &daySecond.second};
    for (int index = UnitIndex(in_kind.first); index <= UnitIndex(in_kind.last); ++index)
    {
        *values[index - UnitIndex(IntervalUnit::DAY)] = in_fields.units[index];
    }
    daySecond.fraction = in_kind.HasSeconds() ? in_fields.fraction : 0;
}

} // namespace Support
} // namespace Tavro
