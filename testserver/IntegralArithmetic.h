// Integer arithmetic as Spark computes it with ANSI mode off: the result has
// the wider operand's type (TINYINT, SMALLINT, INT or BIGINT) and wraps
// within it on overflow, where SQLite computes every integer in 64 bits and
// turns an overflow into a double. Arithmetic with a text operand is DOUBLE,
// the text read as CAST reads it to a DOUBLE (NULL when it is no number).
// The statement rewrite (see DecimalArithmetic.h) calls the function with
// the result's type as its last argument, which also types the column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace FerrowTestServer {

// spark_arithmetic('op', a, b, 'TYPE'): op one of + - * %, TYPE one of
// TINYINT, SMALLINT, INT, BIGINT; or op one of + - * / % and TYPE DOUBLE.
// Unary minus is 0 - x. NULL for a NULL operand and for a zero divisor.
extern const char* const kTypedArithmetic;

// The result type such a call names, its arguments' text given; empty when
// the text names none of the types.
std::string TypedArithmeticType(const std::string& arguments);

// The integer operation wrapped to the width of the named type; nullopt
// for a zero divisor.
std::optional<std::int64_t> WrappedIntegerOperation(char operation, std::int64_t left, std::int64_t right,
                                                    std::string_view type);

void RegisterIntegralArithmetic(sqlite3* db);

} // namespace FerrowTestServer
