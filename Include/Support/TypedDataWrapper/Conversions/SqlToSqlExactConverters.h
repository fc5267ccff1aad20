// SQL-to-SQL converters into and out of the exact decimal types NUMERIC and
// DECIMAL: numbers into exact decimals, exact decimals into numbers, into
// another precision and scale, and into narrow and wide text. Dropped digits
// are truncated, never rounded; the side of every result follows the sign of
// the value (zero counts as positive).
#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"

#include <cstdint>
#include <type_traits>

namespace Tavro {
namespace Support {

/// A number into an exact decimal. An integer becomes the exact value with
/// scale 0 whatever the target declares, and is never tested. A float or
/// double becomes its exact decimal form (9 or 17 significant digits), cut to
/// the target's scale and tested against the target's precision.
/// The converted length is left as it was.
template <class S>
class NumToQENExactNumCvt final : public ISqlToSqlConverter
{
    static_assert(std::is_arithmetic<S>::value, "integers, float and double");

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// An exact decimal into a number: the integer part, truncated toward zero,
/// with a cut fraction reported; a float or double the nearest value, with no
/// fraction test. Out of the target's range nothing is to be used.
template <class T>
class QENExactNumToNumCvt final : public ISqlToSqlConverter
{
    static_assert(std::is_arithmetic<T>::value, "integers, float and double");

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// An exact decimal into the target's scale; a NUMERIC target also holds the
/// value to its precision, a DECIMAL target does not.
class QENExactNumToQENExactNumCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;

    /// The value part, shared with text into exact decimals: in_source copied
    /// into out_target, cut to the scale of in_targetType and tested against
    /// its precision. The 16-bit argument is not used.
    static AutoPtr<ConversionResult> ConvertNumeric(const TDWExactNumericType& in_source, int16_t in_unused,
                                                    TDWExactNumericType& out_target,
                                                    const SqlTypeMetadata& in_targetType);
};

/// An exact decimal as plain decimal text (never in exponent form), shaped by
/// the leading-zero and zero-truncation switches of ConversionUtilities. The
/// target is given room for every digit, a sign, a leading zero and the
/// point, so the text is never cut. The converted length is left as it was.
class QENExactNumToCharCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// The same text in the target's encoding; lengths count bytes.
class QENExactNumToWCharCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

} // namespace Support
} // namespace Tavro
