// DECIMAL arithmetic as Spark computes it: exact, rounded half up to the
// result's scale, NULL when the result needs more whole digits than its type
// holds (Spark's answer with ANSI mode off). Operands of 38 digits multiply
// to 76, so the arithmetic works on digit strings of any length; the
// results are of at most 38 digits. The statement rewrite (see
// DecimalArithmetic.h) calls these functions with the result's type as the
// last argument, which also types the result column.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace FerrowTestServer {

// A DECIMAL(precision, scale) type.
struct DecimalShape
{
    int precision = 10;
    int scale = 0;
};

// Spark's result types of decimal arithmetic (precision loss allowed, its
// default): '+', '-', '*', '/', '%'.
DecimalShape ArithmeticResultShape(char operation, DecimalShape left, DecimalShape right);
// The type of FLOOR(x, places) and CEIL(x, places) of a DECIMAL.
DecimalShape CutResultShape(DecimalShape value, int places);
// "DECIMAL(p,s)", and back; nullopt for other text.
std::string DecimalShapeName(DecimalShape shape);
std::optional<DecimalShape> ParseDecimalShape(std::string_view name);

// The exact operations on decimal text (a sign, digits, a point, an
// exponent), as plain text of the result's scale; nullopt for NULL: an
// operand that is no number, a division by zero, an overflow.
std::optional<std::string> DecimalOperation(char operation, std::string_view left, std::string_view right,
                                            DecimalShape result);
std::optional<std::string> DecimalCast(std::string_view value, DecimalShape target);
// ROUND (half up) or BROUND (half to even) of the value at `places`.
std::optional<std::string> DecimalRound(std::string_view value, int places, bool halfEven, DecimalShape result);
// FLOOR (up false) or CEIL of the value at `places` digits after the point
// (before it when negative).
std::optional<std::string> DecimalCut(std::string_view value, int places, bool up, DecimalShape result);

// The names the rewrite calls:
//   spark_decimal_op('op', a, b, 'DECIMAL(p,s)')
//   spark_decimal_cast(x, 'DECIMAL(p,s)')
//   spark_decimal_floor(x, places, 'DECIMAL(p,s)'), spark_decimal_ceil(...)
//   spark_decimal_cell(x, 'DECIMAL(p,s)'): what a DECIMAL(p,s) column keeps
//   of a value written into it: rounded to s digits, refused (an error
//   beginning with kNumericOutOfRange) when too wide; text that is no number
//   stays as it is.
extern const char* const kDecimalOperation;
extern const char* const kDecimalCast;
extern const char* const kDecimalFloor;
extern const char* const kDecimalCeil;
//   spark_decimal_round(x, places, 'DECIMAL(p,s)'), spark_decimal_bround(...)
extern const char* const kDecimalRound;
extern const char* const kDecimalBround;
extern const char* const kDecimalCell;
extern const char* const kNumericOutOfRange;

// The subtype the functions give their results: SUM and AVG add such a
// value exactly even when it travels as a double.
constexpr unsigned int kExactDecimalSubtype = 'D';

void RegisterDecimalValues(sqlite3* db);

} // namespace FerrowTestServer
