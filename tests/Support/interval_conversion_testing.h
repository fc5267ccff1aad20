// Helpers of the interval conversion tests: random values of any kind, and
// an independent reference of what re-expressing a value in another kind
// gives, computed as one total (of months, or of nanoseconds) cut to what
// the target can hold and handed out again field by field.
#pragma once

#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"

#include <cstdint>
#include <random>
#include <string>

namespace FerrowTest {

__extension__ typedef unsigned __int128 IntervalTotal;

/// The size of each unit in the smallest unit of its block: months, or
/// nanoseconds for the day-time units.
inline IntervalTotal ReferenceUnitSize(Tavro::Support::IntervalUnit in_unit)
{
    using Tavro::Support::IntervalUnit;
    const IntervalTotal second = 1000000000;
    switch (in_unit)
    {
    case IntervalUnit::YEAR:
        return 12;
    case IntervalUnit::MONTH:
        return 1;
    case IntervalUnit::DAY:
        return 86400 * second;
    case IntervalUnit::HOUR:
        return 3600 * second;
    case IntervalUnit::MINUTE:
        return 60 * second;
    default:
        return second;
    }
}

inline IntervalTotal Pow10(int in_exponent)
{
    IntervalTotal power = 1;
    for (int i = 0; i < in_exponent; ++i)
    {
        power *= 10;
    }
    return power;
}

/// What the reference expects of a value re-expressed in another kind.
struct ReferenceReexpression
{
    Tavro::Support::IntervalFields fields;
    /// The target's leading field, unbounded.
    IntervalTotal leading = 0;
    /// Something non-zero was cut off (whole units or fraction digits).
    bool cut = false;
};

/// The value as a total, the part the target can hold (down to its last
/// unit, or to 10^-in_toDigits seconds when it has seconds), then the
/// target's fields from that part.
inline ReferenceReexpression ReferenceReexpress(const Tavro::Support::IntervalFields& in_source,
                                                Tavro::Support::IntervalKind in_from, int in_fromDigits,
                                                Tavro::Support::IntervalKind in_to, int in_toDigits)
{
    using namespace Tavro::Support;
    IntervalTotal total = 0;
    for (int unit = UnitIndex(in_from.first); unit <= UnitIndex(in_from.last); ++unit)
    {
        total += IntervalTotal{in_source.units[unit]} * ReferenceUnitSize(static_cast<IntervalUnit>(unit));
    }
    if (in_from.HasSeconds())
    {
        total += IntervalTotal{in_source.fraction} * Pow10(9 - in_fromDigits);
    }
    const IntervalTotal grain = in_to.HasSeconds() ? Pow10(9 - in_toDigits) : ReferenceUnitSize(in_to.last);
    const IntervalTotal kept = total - total % grain;

    ReferenceReexpression expected;
    expected.cut = kept != total;
    expected.fields.isNegative = in_source.isNegative;
    expected.leading = kept / ReferenceUnitSize(in_to.first);
    IntervalTotal rest = kept % ReferenceUnitSize(in_to.first);
    expected.fields.units[UnitIndex(in_to.first)] =
        expected.leading > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(expected.leading);
    for (int unit = UnitIndex(in_to.first) + 1; unit <= UnitIndex(in_to.last); ++unit)
    {
        const IntervalTotal size = ReferenceUnitSize(static_cast<IntervalUnit>(unit));
        expected.fields.units[unit] = static_cast<uint32_t>(rest / size);
        rest %= size;
    }
    if (in_to.HasSeconds())
    {
        expected.fields.fraction = static_cast<uint32_t>(rest / grain);
    }
    return expected;
}

/// A valid value of the kind: a leading field of 1 to 9 random digits, the
/// other fields within their units, a fraction of at most in_digits digits.
inline Tavro::Support::IntervalFields RandomInterval(Tavro::Support::IntervalKind in_kind, int in_digits,
                                                     std::mt19937_64& io_random)
{
    using namespace Tavro::Support;
    IntervalFields fields;
    const int leadingDigits = std::uniform_int_distribution<int>(1, 9)(io_random);
    fields.units[UnitIndex(in_kind.first)] = static_cast<uint32_t>(
        std::uniform_int_distribution<uint64_t>(0, static_cast<uint64_t>(Pow10(leadingDigits)) - 1)(io_random));
    for (int unit = UnitIndex(in_kind.first) + 1; unit <= UnitIndex(in_kind.last); ++unit)
    {
        // Zero now and then, so that values without a cut come up.
        const uint32_t range = NonLeadingRange(static_cast<IntervalUnit>(unit));
        fields.units[unit] = 0 == io_random() % 3 ? 0 : static_cast<uint32_t>(io_random() % range);
    }
    if (in_kind.HasSeconds() && 0 != io_random() % 3)
    {
        fields.fraction = static_cast<uint32_t>(io_random() % static_cast<uint64_t>(Pow10(in_digits)));
    }
    fields.isNegative = 0 == io_random() % 2;
    return fields;
}

/// The fields of a value in one line: sign, the six units, the fraction.
inline std::string DescribeInterval(const Tavro::Support::IntervalFields& in_fields)
{
    std::string text = in_fields.isNegative ? "-" : "+";
    for (uint32_t unit : in_fields.units)
    {
        text += std::to_string(unit) + " ";
    }
    return text + "." + std::to_string(in_fields.fraction);
}

/// The overflow side of a value by its sign.
inline Tavro::Support::TypeConversionOverflowSpecifier SignSide(bool in_isNegative)
{
    return in_isNegative ? Tavro::Support::CONV_OVERFLOW_TOO_SMALL : Tavro::Support::CONV_OVERFLOW_TOO_LARGE;
}

inline int DecimalDigits(IntervalTotal in_value)
{
    int digits = 1;
    while (in_value >= 10)
    {
        in_value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace FerrowTest
