#include "driver/DataEngine/DruneSparkTypeRules.h"

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace Drune {

namespace {

constexpr int16_t MAX_DECIMAL_PRECISION = 38;
// The scale a DECIMAL result keeps at least when its precision is cut.
constexpr int16_t MIN_ADJUSTED_SCALE = 6;
// SUM and AVG widen a DECIMAL by these many digits.
constexpr int16_t SUM_EXTRA_DIGITS = 10;
constexpr int16_t AVERAGE_EXTRA_DIGITS = 4;

// The integral types from the narrowest, with the digits of the DECIMAL
// each widens to.
struct IntegralRow
{
    int16_t m_sqlType;
    int16_t m_digits;
};

constexpr IntegralRow INTEGRALS[] = {
    {SQL_TINYINT, 3},
    {SQL_SMALLINT, 5},
    {SQL_INTEGER, 10},
    {SQL_BIGINT, 20},
};

size_t RankOf(int16_t in_sqlType)
{
    for (size_t rank = 0; rank < sizeof(INTEGRALS) / sizeof(INTEGRALS[0]); ++rank)
    {
        if (INTEGRALS[rank].m_sqlType == in_sqlType)
        {
            return rank;
        }
    }
    return 0;
}

bool IsNumber(const SparkType& in_type)
{
    switch (in_type.m_kind)
    {
    case SparkType::INTEGRAL:
    case SparkType::FLOAT:
    case SparkType::DOUBLE:
    case SparkType::DECIMAL:
        return true;
    default:
        return false;
    }
}

// An integral value as the DECIMAL that holds it; a DECIMAL as it is.
SparkType AsDecimal(const SparkType& in_type)
{
    if (SparkType::INTEGRAL == in_type.m_kind)
    {
        return SparkType::Decimal(INTEGRALS[RankOf(in_type.m_integralType)].m_digits, 0);
    }
    return in_type;
}

// A precision beyond the largest gives up fraction digits, keeping the whole
// digits and at least a few of the fraction.
SparkType AdjustedDecimal(int in_precision, int in_scale)
{
    if (in_precision <= MAX_DECIMAL_PRECISION)
    {
        return SparkType::Decimal(int16_t(in_precision), int16_t(in_scale));
    }
    const int wholeDigits = in_precision - in_scale;
    const int scale = std::max(MAX_DECIMAL_PRECISION - wholeDigits, std::min(in_scale, int(MIN_ADJUSTED_SCALE)));
    return SparkType::Decimal(MAX_DECIMAL_PRECISION, int16_t(scale));
}

SparkType BoundedDecimal(int in_precision, int in_scale)
{
    return SparkType::Decimal(int16_t(std::min(in_precision, int(MAX_DECIMAL_PRECISION))),
                              int16_t(std::min(in_scale, int(MAX_DECIMAL_PRECISION))));
}

SparkType DecimalArithmetic(SparkArithmetic in_operation, const SparkType& in_left, const SparkType& in_right)
{
    const int p1 = in_left.m_precision;
    const int s1 = in_left.m_scale;
    const int p2 = in_right.m_precision;
    const int s2 = in_right.m_scale;
    switch (in_operation)
    {
    case SparkArithmetic::ADD:
    case SparkArithmetic::SUBTRACT:
    {
        const int scale = std::max(s1, s2);
        return AdjustedDecimal(std::max(p1 - s1, p2 - s2) + scale + 1, scale);
    }
    case SparkArithmetic::MULTIPLY:
        return AdjustedDecimal(p1 + p2 + 1, s1 + s2);
    case SparkArithmetic::DIVIDE:
    {
        const int scale = std::max(int(MIN_ADJUSTED_SCALE), s1 + p2 + 1);
        return AdjustedDecimal(p1 - s1 + s2 + scale, scale);
    }
    case SparkArithmetic::REMAINDER:
    {
        const int scale = std::max(s1, s2);
        return AdjustedDecimal(std::min(p1 - s1, p2 - s2) + scale, scale);
    }
    }
    return SparkType::Of(SparkType::NONE);
}

SparkType WiderDecimal(const SparkType& in_left, const SparkType& in_right)
{
    const SparkType left = AsDecimal(in_left);
    const SparkType right = AsDecimal(in_right);
    const int scale = std::max(left.m_scale, right.m_scale);
    const int wholeDigits = std::max(left.m_precision - left.m_scale, right.m_precision - right.m_scale);
    return BoundedDecimal(wholeDigits + scale, scale);
}

// Of two numbers neither of which is a DECIMAL: the wider integral, else a
// FLOAT beside an integral or a FLOAT, else a DOUBLE.
SparkType WiderNonDecimal(const SparkType& in_left, const SparkType& in_right)
{
    if ((SparkType::INTEGRAL == in_left.m_kind) && (SparkType::INTEGRAL == in_right.m_kind))
    {
        const size_t rank = std::max(RankOf(in_left.m_integralType), RankOf(in_right.m_integralType));
        return SparkType::Integral(INTEGRALS[rank].m_sqlType);
    }
    if ((SparkType::DOUBLE == in_left.m_kind) || (SparkType::DOUBLE == in_right.m_kind))
    {
        return SparkType::Of(SparkType::DOUBLE);
    }
    return SparkType::Of(SparkType::FLOAT);
}

bool IsApproximate(const SparkType& in_type)
{
    return (SparkType::FLOAT == in_type.m_kind) || (SparkType::DOUBLE == in_type.m_kind);
}

} // namespace

SparkType SparkTypeOf(const Support::SqlTypeMetadata& in_type)
{
    switch (in_type.GetSqlType())
    {
    case SQL_BIT:
        return SparkType::Of(SparkType::BOOLEAN);
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return SparkType::Integral(in_type.GetSqlType());
    case SQL_REAL:
        return SparkType::Of(SparkType::FLOAT);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return SparkType::Of(SparkType::DOUBLE);
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return SparkType::Decimal(in_type.GetPrecision(), in_type.GetScale());
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return SparkType::Of(SparkType::STRING);
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return SparkType::Of(SparkType::DATE);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return SparkType::Of(SparkType::TIMESTAMP);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return SparkType::Of(SparkType::BINARY);
    default:
        return SparkType::Of(SparkType::NONE);
    }
}

SparkType ArithmeticResult(SparkArithmetic in_operation, const SparkType& in_left, const SparkType& in_right)
{
    // Spark reads text beside a number in arithmetic as a DOUBLE. The
    // remainder's typing also serves the string functions, whose text
    // operands keep the engine's rules.
    const bool textAndNumber = ((SparkType::STRING == in_left.m_kind) && IsNumber(in_right)) ||
                               (IsNumber(in_left) && (SparkType::STRING == in_right.m_kind));
    if (textAndNumber && (SparkArithmetic::REMAINDER != in_operation))
    {
        return SparkType::Of(SparkType::DOUBLE);
    }
    if (!IsNumber(in_left) || !IsNumber(in_right))
    {
        return SparkType::Of(SparkType::NONE);
    }
    const bool hasDecimal = (SparkType::DECIMAL == in_left.m_kind) || (SparkType::DECIMAL == in_right.m_kind);
    if (hasDecimal && !IsApproximate(in_left) && !IsApproximate(in_right))
    {
        return DecimalArithmetic(in_operation, AsDecimal(in_left), AsDecimal(in_right));
    }
    if (hasDecimal || (SparkArithmetic::DIVIDE == in_operation))
    {
        return SparkType::Of(SparkType::DOUBLE);
    }
    // The wider operand's type, TINYINT + TINYINT a TINYINT: Spark wraps
    // within it (ANSI mode off), so its values always fit the description.
    return WiderNonDecimal(in_left, in_right);
}

SparkType NegationResult(const SparkType& in_operand)
{
    // Minus keeps its operand's type, -(-128) of a TINYINT wrapping to -128.
    return IsNumber(in_operand) ? in_operand : SparkType::Of(SparkType::NONE);
}

SparkType SumResult(const SparkType& in_operand)
{
    switch (in_operand.m_kind)
    {
    case SparkType::INTEGRAL:
        return SparkType::Integral(SQL_BIGINT);
    case SparkType::DECIMAL:
        return BoundedDecimal(in_operand.m_precision + SUM_EXTRA_DIGITS, in_operand.m_scale);
    case SparkType::FLOAT:
    case SparkType::DOUBLE:
        return SparkType::Of(SparkType::DOUBLE);
    default:
        return SparkType::Of(SparkType::NONE);
    }
}

SparkType AverageResult(const SparkType& in_operand)
{
    switch (in_operand.m_kind)
    {
    case SparkType::DECIMAL:
        return BoundedDecimal(in_operand.m_precision + AVERAGE_EXTRA_DIGITS, in_operand.m_scale + AVERAGE_EXTRA_DIGITS);
    case SparkType::INTEGRAL:
    case SparkType::FLOAT:
    case SparkType::DOUBLE:
        return SparkType::Of(SparkType::DOUBLE);
    default:
        return SparkType::Of(SparkType::NONE);
    }
}

SparkType WiderCommonType(const SparkType& in_left, const SparkType& in_right)
{
    if (IsNumber(in_left) && IsNumber(in_right))
    {
        const bool hasDecimal = (SparkType::DECIMAL == in_left.m_kind) || (SparkType::DECIMAL == in_right.m_kind);
        if (!hasDecimal)
        {
            return WiderNonDecimal(in_left, in_right);
        }
        if (IsApproximate(in_left) || IsApproximate(in_right))
        {
            return SparkType::Of(SparkType::DOUBLE);
        }
        return WiderDecimal(in_left, in_right);
    }
    const auto isInstant = [](const SparkType& in_type) {
        return (SparkType::DATE == in_type.m_kind) || (SparkType::TIMESTAMP == in_type.m_kind);
    };
    if (isInstant(in_left) && isInstant(in_right))
    {
        return SparkType::Of((in_left.m_kind == in_right.m_kind) ? in_left.m_kind : SparkType::TIMESTAMP);
    }
    // Text beside a number or an instant is text; beside BOOLEAN or BINARY
    // the server finds no common type.
    const auto promotesToText = [&](const SparkType& in_text, const SparkType& in_other) {
        return (SparkType::STRING == in_text.m_kind) && (IsNumber(in_other) || isInstant(in_other));
    };
    if (promotesToText(in_left, in_right) || promotesToText(in_right, in_left))
    {
        return SparkType::Of(SparkType::STRING);
    }
    return SparkType::Of(SparkType::NONE);
}

} // namespace Drune
} // namespace Tavro
