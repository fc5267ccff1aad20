/*
 * Gives SQLite a function that computes with Spark's result types. ArithmeticFunction settles NULL
 * operands first and then goes by the type argument: DOUBLE converts both operands and computes in
 * floating point, and other types go to WrappedIntegerOperation, which computes in unsigned 64
 * bits and cuts the result with WrapTo. TypedArithmeticType reads the same type argument back from
 * a call's text. Registration holds for one database connection, so it is needed on each that runs
 * such calls.
 */
#include "IntegralArithmetic.h"

#include "SparkCasts.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace FerrowTestServer {

const char* const kTypedArithmetic = "spark_arithmetic";

namespace {

struct IntegerWidth
{
    std::string_view type;
    int bits;
};

constexpr IntegerWidth kWidths[] = {{"TINYINT", 8}, {"SMALLINT", 16}, {"INT", 32}, {"BIGINT", 64}};

std::optional<int> BitsOf(std::string_view type)
{
    for (const IntegerWidth& width : kWidths)
    {
        if (width.type == type)
        {
            return width.bits;
        }
    }
    return std::nullopt;
}

// The low bits of the value read as a signed number of that width, as a
// two's-complement machine keeps a result that overflows it.
std::int64_t WrapTo(std::uint64_t value, int bits)
{
    // Shifting a 64-bit value by 64 is undefined, hence the separate path for BIGINT. TINYINT 127
    // + 1 arrives as 128: the mask is 255 and the sign bit 128 is set, so the magnitude is (~128 &
    // 255) + 1 = 128 and the result is -128.
    if (bits < 64)
    {
        const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
        value &= mask;
        const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
        if ((value & sign) != 0)
        {
            return -static_cast<std::int64_t>(((~value) & mask) + 1);
        }
        return static_cast<std::int64_t>(value);
    }
    if ((value >> 63) != 0)
    {
        // -(2^63) has no positive counterpart: built from its neighbour.
        const std::uint64_t magnitude = ~value + 1;
        return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }
    return static_cast<std::int64_t>(value);
}

std::string_view TextOf(sqlite3_value* value)
{
    // Braces evaluate left to right, so the conversion to text happens before its bytes are
    // counted. The view points into memory SQLite owns and must not outlive the function call.
    return {reinterpret_cast<const char*>(sqlite3_value_text(value)), static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// An operand of DOUBLE arithmetic: text read as Spark casts it.
std::optional<double> DoubleOperand(sqlite3_value* value)
{
    switch (sqlite3_value_type(value))
    {
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        return SparkDoubleOfText(TextOf(value));
    default:
        return std::nullopt;
    }
}

// A zero divisor gives no result, which becomes NULL, instead of an infinity or NaN. The remainder
// takes the sign of the left operand: -7 % 3 is -1.
std::optional<double> DoubleOperation(char operation, double left, double right)
{
    switch (operation)
    {
    case '+':
        return left + right;
    case '-':
        return left - right;
    case '*':
        return left * right;
    case '/':
        return right == 0 ? std::nullopt : std::optional<double>(left / right);
    case '%':
        return right == 0 ? std::nullopt : std::optional<double>(std::fmod(left, right));
    default:
        return std::nullopt;
    }
}

void ArithmeticFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[1]) == SQLITE_NULL || sqlite3_value_type(arguments[2]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    const std::string_view operation = TextOf(arguments[0]);
    const std::string_view type = TextOf(arguments[3]);
    if (operation.size() != 1)
    {
        return sqlite3_result_error(context, "spark_arithmetic: unknown operation", -1);
    }
    if (type == "DOUBLE")
    {
        const std::optional<double> left = DoubleOperand(arguments[1]);
        const std::optional<double> right = DoubleOperand(arguments[2]);
        // An operand without a numeric reading, such as a blob, makes the whole result NULL.
        const std::optional<double> result =
            left && right ? DoubleOperation(operation[0], *left, *right) : std::nullopt;
        return result ? sqlite3_result_double(context, *result) : sqlite3_result_null(context);
    }
    const std::optional<std::int64_t> result = WrappedIntegerOperation(
        operation[0], sqlite3_value_int64(arguments[1]), sqlite3_value_int64(arguments[2]), type);
    return result ? sqlite3_result_int64(context, *result) : sqlite3_result_null(context);
}

} // namespace

std::optional<std::int64_t> WrappedIntegerOperation(char operation, std::int64_t left, std::int64_t right,
                                                    std::string_view type)
{
    // A type name outside the table is computed at 64 bits.
    const int bits = BitsOf(type).value_or(64);
    // Unsigned arithmetic wraps by definition; the result is cut to the width.
    const auto l = static_cast<std::uint64_t>(left);
    const auto r = static_cast<std::uint64_t>(right);
    switch (operation)
    {
    case '+':
        return WrapTo(l + r, bits);
    case '-':
        return WrapTo(l - r, bits);
    case '*':
        return WrapTo(l * r, bits);
    case '%':
        if (right == 0)
        {
            return std::nullopt;
        }
        // The one quotient that overflows: its remainder is 0.
        return right == -1 ? 0 : WrapTo(static_cast<std::uint64_t>(left % right), bits);
    default:
        return std::nullopt;
    }
}

// Takes the last quoted text of the arguments: "'+', a, b, 'INT'" gives "INT". The search for the
// opening quote starts one before the closing one, so a text whose last non-blank character is at
// position 0 is ruled out first.
std::string TypedArithmeticType(const std::string& arguments)
{
    const std::size_t close = arguments.find_last_not_of(" \t\r\n");
    const std::size_t open =
        close == std::string::npos || close == 0 ? std::string::npos : arguments.rfind('\'', close - 1);
    if (open == std::string::npos || arguments[close] != '\'')
    {
        return "";
    }
    const std::string type = arguments.substr(open + 1, close - open - 1);
    return type == "DOUBLE" || BitsOf(type) ? type : "";
}

void RegisterIntegralArithmetic(sqlite3* db)
{
    // Declared deterministic, which lets SQLite reuse a result for equal arguments.
    sqlite3_create_function(db, kTypedArithmetic, 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ArithmeticFunction,
                            nullptr, nullptr);
}

} // namespace FerrowTestServer
