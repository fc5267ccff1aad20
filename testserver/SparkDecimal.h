// DECIMAL values as Spark holds them: exact numbers. SQLite has no such
// type, so DECIMAL columns keep their values as text (the text Spark shows),
// compare and sort through a collation that reads that text as a number, and
// SUM and AVG add such text exactly, as scaled integers of up to 38 digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace FerrowTestServer {

// The collation DECIMAL columns are declared with.
extern const char* const kDecimalCollation;

// The call the statement shim writes for a number literal with more digits
// than a double holds: SQLite would read the literal as a double, so its
// text is passed on as it stands, to be stored, compared and added exactly.
extern const char* const kDecimalLiteral;

// Whether a literal of digits and at most one point (no sign, no exponent)
// is such a literal, of at most 38 digits: an integer beyond 64 bits, or a
// decimal of over 15 significant digits or one SQLite would write back with
// an exponent.
bool NeedsExactDecimal(std::string_view literal);

// The DECIMAL(p,s) Spark types such a literal with; empty for other text.
std::string DecimalLiteralType(std::string_view literal);

// A decimal's digits as one integer and the count of them after the point:
// 12.50 is {1250, 2}.
struct ExactDecimal
{
    __extension__ using Units = __int128;
    Units units = 0;
    int scale = 0;
};

// Plain decimal text (sign, digits, at most one point, no exponent) of at
// most 38 digits; nullopt for anything else.
std::optional<ExactDecimal> ParseExactDecimal(std::string_view text);
std::string ExactDecimalText(const ExactDecimal& value);

// Orders two texts as the numbers they spell; texts that are not plain
// decimals come after every number, in byte order.
int CompareDecimalTexts(std::string_view left, std::string_view right);

// The collation, and SUM and AVG that add decimal text exactly (integers and
// doubles are added as SQLite adds them).
void RegisterSparkDecimals(sqlite3* db);

} // namespace FerrowTestServer
