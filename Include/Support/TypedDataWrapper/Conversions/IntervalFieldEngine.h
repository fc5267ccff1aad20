// The thirteen interval kinds as data, and the one engine that re-expresses
// the fields of one kind in another: folding coarse fields into a finer
// leading field (DAY TO HOUR into HOUR gives days x 24 + hours), splitting a
// leading field into coarser ones (SECOND into DAY TO MINUTE), and dropping
// what the target has no field for. Result values into the ODBC interval
// structure and parameters into SQL interval values both run on it; each
// direction turns what the engine reports into its own outcomes.
#pragma once

#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <sqltypes.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

/// The units of interval fields, coarsest first within each block (year and
/// month; day to second).
enum class IntervalUnit : uint8_t
{
    YEAR,
    MONTH,
    DAY,
    HOUR,
    MINUTE,
    SECOND
};

constexpr int INTERVAL_UNIT_COUNT = 6;

constexpr int UnitIndex(IntervalUnit in_unit)
{
    return static_cast<int>(in_unit);
}

/// One interval kind: the units of its fields (a contiguous run) and its
/// ODBC code.
struct IntervalKind
{
    IntervalUnit first;
    IntervalUnit last;
    SQLINTERVAL code;

    constexpr bool Has(IntervalUnit in_unit) const { return first <= in_unit && in_unit <= last; }
    constexpr bool HasSeconds() const { return IntervalUnit::SECOND == last; }
    constexpr int FieldCount() const { return UnitIndex(last) - UnitIndex(first) + 1; }
    constexpr bool IsYearMonth() const { return first <= IntervalUnit::MONTH; }
};

namespace Impl {

constexpr IntervalUnit Y = IntervalUnit::YEAR;
constexpr IntervalUnit MO = IntervalUnit::MONTH;
constexpr IntervalUnit D = IntervalUnit::DAY;
constexpr IntervalUnit H = IntervalUnit::HOUR;
constexpr IntervalUnit MI = IntervalUnit::MINUTE;
constexpr IntervalUnit S = IntervalUnit::SECOND;

// In the order of the C and of the SQL interval types alike.
constexpr IntervalKind INTERVAL_KINDS[] = {
    {D, D, SQL_IS_DAY},           {D, H, SQL_IS_DAY_TO_HOUR},      {D, MI, SQL_IS_DAY_TO_MINUTE},
    {D, S, SQL_IS_DAY_TO_SECOND}, {H, H, SQL_IS_HOUR},             {H, MI, SQL_IS_HOUR_TO_MINUTE},
    {H, S, SQL_IS_HOUR_TO_SECOND}, {MI, MI, SQL_IS_MINUTE},        {MI, S, SQL_IS_MINUTE_TO_SECOND},
    {MO, MO, SQL_IS_MONTH},       {S, S, SQL_IS_SECOND},           {Y, Y, SQL_IS_YEAR},
    {Y, MO, SQL_IS_YEAR_TO_MONTH},
};

static_assert(TDW_C_INTERVAL_YEAR_TO_MONTH - TDW_C_INTERVAL_DAY + 1 == sizeof(INTERVAL_KINDS) / sizeof(IntervalKind) &&
                  TDW_SQL_INTERVAL_YEAR_TO_MONTH - TDW_SQL_INTERVAL_DAY + 1 ==
                      sizeof(INTERVAL_KINDS) / sizeof(IntervalKind),
              "the C and the SQL interval types run in the same order");

/// The size of each unit in the smallest unit of its block.
constexpr uint64_t UNIT_SIZE[INTERVAL_UNIT_COUNT] = {12, 1, 86400, 3600, 60, 1};

/// The range of a field below the leading one (a year or a day never is).
constexpr uint32_t UNIT_RANGE[INTERVAL_UNIT_COUNT] = {0, 12, 0, 24, 60, 60};

} // namespace Impl

/// The kind of a C or SQL interval type.
constexpr IntervalKind GetIntervalKind(int32_t in_type)
{
    return Impl::INTERVAL_KINDS[IsSqlIntervalType(in_type) ? in_type - TDW_SQL_INTERVAL_DAY
                                                           : in_type - TDW_C_INTERVAL_DAY];
}

/// Units of in_fine in one in_coarse (both of one block).
constexpr uint64_t UnitsPer(IntervalUnit in_coarse, IntervalUnit in_fine)
{
    return Impl::UNIT_SIZE[UnitIndex(in_coarse)] / Impl::UNIT_SIZE[UnitIndex(in_fine)];
}

/// The range of a non-leading field of the unit.
constexpr uint32_t NonLeadingRange(IntervalUnit in_unit)
{
    return Impl::UNIT_RANGE[UnitIndex(in_unit)];
}

/// The fields of any kind by unit, the fraction right after the seconds
/// (value objects are read and written as that run of words), and the sign.
struct IntervalFields
{
    uint32_t units[INTERVAL_UNIT_COUNT] = {};
    uint32_t fraction = 0;
    bool isNegative = false;

    uint32_t& operator[](IntervalUnit in_unit) { return units[UnitIndex(in_unit)]; }
    uint32_t operator[](IntervalUnit in_unit) const { return units[UnitIndex(in_unit)]; }
};

static_assert(offsetof(IntervalFields, fraction) == offsetof(IntervalFields, units) + 4 * INTERVAL_UNIT_COUNT,
              "the fraction follows the seconds");

/// What re-expressing a value in another kind did besides setting fields.
struct IntervalReexpression
{
    /// The target's leading field as computed, before it is kept in 32 bits;
    /// a total above 4,294,967,295 leaves the field 0.
    uint64_t leadingTotal = 0;
    /// Coarser source fields were folded into the target's leading field.
    bool folded = false;
    /// A non-zero part had no field in the target: a field, the remainder of
    /// a split, or a fraction.
    bool droppedNonZero = false;
    /// A field copied unchanged below the leading field lies outside its
    /// unit's range (a month of 12 or more, an hour of 24, ...).
    bool copiedOutOfRange = false;
};

/// Re-expresses in_source (of kind in_from) in the fields of in_to, both of
/// one block. Fields the source has below the target's leading field are
/// copied unchanged; the fraction is copied unchanged when both kinds have
/// seconds. out_target's sign is the source's.
IntervalReexpression ReexpressInterval(const IntervalFields& in_source, IntervalKind in_from, IntervalKind in_to,
                                       IntervalFields& out_target);

/// The value object an SQL interval type is held in.
template <TDWType S>
struct SqlIntervalValueOf;

#define FERROW_SQL_INTERVAL_VALUE(TDW, CLASS)                                                                       \
    template <>                                                                                                    \
    struct SqlIntervalValueOf<TDW>                                                                                 \
    {                                                                                                              \
        typedef CLASS type;                                                                                        \
    }

FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_DAY, TDWSingleFieldInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_HOUR, TDWSingleFieldInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_MINUTE, TDWSingleFieldInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_MONTH, TDWSingleFieldInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_YEAR, TDWSingleFieldInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_SECOND, TDWSecondInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDWYearMonthInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_DAY_TO_HOUR, TDWDayHourInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDWDayMinuteInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_DAY_TO_SECOND, TDWDaySecondInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDWHourMinuteInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDWHourSecondInterval);
FERROW_SQL_INTERVAL_VALUE(TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDWMinuteSecondInterval);

#undef FERROW_SQL_INTERVAL_VALUE

template <TDWType S>
using SqlIntervalValue = typename SqlIntervalValueOf<S>::type;

namespace Impl {

/// The words of a value object of kind S: its fields, then the fraction.
template <TDWType S>
constexpr size_t ValueWords()
{
    typedef SqlIntervalValue<S> Value;
    constexpr IntervalKind kind = GetIntervalKind(S);
    constexpr size_t words = static_cast<size_t>(kind.FieldCount()) + (kind.HasSeconds() ? 1 : 0);
    static_assert(std::is_standard_layout<Value>::value && offsetof(Value, IsNegative) == 4 * words &&
                      sizeof(Value) == 4 * words + 4,
                  "a value object is its unsigned 32-bit fields, one sign byte and padding");
    return words;
}

} // namespace Impl

/// The fields of the SQL interval value of type S at in_source.
template <TDWType S>
IntervalFields LoadSqlInterval(const void* in_source)
{
    constexpr size_t words = Impl::ValueWords<S>();
    IntervalFields fields;
    std::memcpy(&fields.units[UnitIndex(GetIntervalKind(S).first)], in_source, 4 * words);
    fields.isNegative = 0 != static_cast<const unsigned char*>(in_source)[4 * words];
    return fields;
}

/// Writes the SQL interval value of type S at in_target: the fields of its
/// kind, the sign, zeroed padding.
template <TDWType S>
void StoreSqlInterval(const IntervalFields& in_fields, void* in_target)
{
    constexpr size_t words = Impl::ValueWords<S>();
    unsigned char* const target = static_cast<unsigned char*>(in_target);
    std::memset(target, 0, sizeof(SqlIntervalValue<S>));
    std::memcpy(target, &in_fields.units[UnitIndex(GetIntervalKind(S).first)], 4 * words);
    target[4 * words] = in_fields.isNegative ? 1 : 0;
}

/// The fields of kind in_kind in an application's interval structure; its
/// interval_type is not read, and a sign of 1 alone is negative.
IntervalFields LoadCInterval(const SQL_INTERVAL_STRUCT& in_source, IntervalKind in_kind);

/// The whole structure: zeros, the kind's code, the sign (1 negative) and the
/// fields of the kind.
void StoreCInterval(const IntervalFields& in_fields, IntervalKind in_kind, SQL_INTERVAL_STRUCT& out_target);

/// Where a single field with its sign lies against the integer type T. An
/// unsigned type takes no negative interval, not even a negative zero.
template <class T>
constexpr IntegerRange CheckIntervalIntegerRange(uint32_t in_magnitude, bool in_isNegative)
{
    if (in_isNegative && std::is_unsigned<T>::value)
    {
        return IntegerRange::TOO_SMALL;
    }
    return CheckIntegerRange<T>(in_isNegative ? -static_cast<int64_t>(in_magnitude) : static_cast<int64_t>(in_magnitude));
}

} // namespace Support
} // namespace Tavro
