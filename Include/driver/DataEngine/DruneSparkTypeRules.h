// The result types the server (Spark) gives expressions over operands of
// its types: the engine describes a statement the server runs, so where
// the two would type an expression apart the server's rule is the one a
// client must read with. Each rule answers NONE where it has nothing to say
// (the engine's own rule then applies).
#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace Drune {

// A type as the server's rules see it: its kind, the ODBC code of an
// integral one, and a DECIMAL's digits.
struct SparkType
{
    enum Kind : uint8_t
    {
        NONE,
        BOOLEAN,
        INTEGRAL,
        FLOAT,
        DOUBLE,
        DECIMAL,
        STRING,
        DATE,
        TIMESTAMP,
        BINARY
    };

    Kind m_kind;
    int16_t m_integralType;
    int16_t m_precision;
    int16_t m_scale;

    static SparkType Of(Kind in_kind) { return SparkType{in_kind, 0, 0, 0}; }
    static SparkType Integral(int16_t in_sqlType) { return SparkType{INTEGRAL, in_sqlType, 0, 0}; }
    static SparkType Decimal(int16_t in_precision, int16_t in_scale)
    {
        return SparkType{DECIMAL, 0, in_precision, in_scale};
    }
};

enum class SparkArithmetic : uint8_t
{
    ADD,
    SUBTRACT,
    MULTIPLY,
    DIVIDE,
    REMAINDER
};

// The server's type of a value of the engine's type (text of any kind is a
// STRING, ODBC's FLOAT a DOUBLE); NONE for a type it has not (TIME, the
// intervals, GUID).
SparkType SparkTypeOf(const Support::SqlTypeMetadata& in_type);

// `+`, `-`, `*`, `/` and `%` over two numbers: integers stay integers of
// the wider type (an INT at least), a DECIMAL beside an integer or a
// DECIMAL is exact with the server's precision and scale, `/` of other
// numbers is a DOUBLE.
SparkType ArithmeticResult(SparkArithmetic in_operation, const SparkType& in_left, const SparkType& in_right);

// The negation of a number: a TINYINT or SMALLINT widens to an INT (whose
// range holds the negated smallest value), any other number is its own type.
SparkType NegationResult(const SparkType& in_operand);

// SUM and AVG over a number.
SparkType SumResult(const SparkType& in_operand);
SparkType AverageResult(const SparkType& in_operand);

// The type both values widen to, as CASE, COALESCE and UNION widen them: the
// wider number, a TIMESTAMP beside a DATE, and a STRING beside a number, a
// DATE or a TIMESTAMP.
SparkType WiderCommonType(const SparkType& in_left, const SparkType& in_right);

} // namespace Drune
} // namespace Tavro
