#include "SparkDecimal.h"

#include <sqlite3.h>

#include "DecimalValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>

namespace FerrowTestServer {

const char* const kDecimalCollation = "SPARK_DECIMAL";
const char* const kDecimalLiteral = "spark_decimal";

namespace {

using Units = ExactDecimal::Units;

constexpr int kMaxDigits = 38;
// Spark gives an average four more digits after the point than its column's
// scale; the text's own scale may be shorter than the column's (trailing
// zeros), so the quotient keeps at least ten, which the result's declared
// type then rounds.
constexpr int kAverageExtraScale = 4;
constexpr int kAverageMinimumScale = 10;
constexpr std::size_t kDoubleDigits = 15;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A plain decimal text taken apart: its sign, integer digits without
// leading zeros, fraction digits without trailing zeros.
struct DecimalParts
{
    bool negative = false;
    std::string_view integer;
    std::string_view fraction;
};

std::optional<DecimalParts> SplitDecimal(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ')
    {
        text.remove_suffix(1);
    }
    DecimalParts parts;
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    {
        parts.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    parts.integer = text.substr(0, point);
    parts.fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto allDigits = [](std::string_view digits) { return std::all_of(digits.begin(), digits.end(), IsDigit); };
    if ((parts.integer.empty() && parts.fraction.empty()) || !allDigits(parts.integer) || !allDigits(parts.fraction))
    {
        return std::nullopt;
    }
    while (!parts.integer.empty() && parts.integer.front() == '0')
    {
        parts.integer.remove_prefix(1);
    }
    while (!parts.fraction.empty() && parts.fraction.back() == '0')
    {
        parts.fraction.remove_suffix(1);
    }
    parts.negative = parts.negative && !(parts.integer.empty() && parts.fraction.empty());
    return parts;
}

// Compares the magnitudes of two decimals.
int CompareMagnitudes(const DecimalParts& left, const DecimalParts& right)
{
    if (left.integer.size() != right.integer.size())
    {
        return left.integer.size() < right.integer.size() ? -1 : 1;
    }
    const int integer = left.integer.compare(right.integer);
    if (integer != 0)
    {
        return integer < 0 ? -1 : 1;
    }
    const int fraction = left.fraction.compare(right.fraction);
    return fraction < 0 ? -1 : fraction > 0 ? 1 : 0;
}

Units PowerOfTen(int exponent)
{
    Units power = 1;
    for (int i = 0; i < exponent; ++i)
    {
        power *= 10;
    }
    return power;
}

const Units kUnitsBound = PowerOfTen(kMaxDigits); // exclusive

bool FitsDigits(Units units)
{
    return units > -kUnitsBound && units < kUnitsBound;
}

// The value with `scale` digits after the point; false when it would need
// more than 38 digits.
bool Rescale(ExactDecimal& value, int scale)
{
    for (; value.scale < scale; ++value.scale)
    {
        if (!FitsDigits(value.units * 10))
        {
            return false;
        }
        value.units *= 10;
    }
    return true;
}

bool AddExact(ExactDecimal& sum, ExactDecimal addend)
{
    const int scale = std::max(sum.scale, addend.scale);
    if (!Rescale(sum, scale) || !Rescale(addend, scale) || !FitsDigits(sum.units + addend.units))
    {
        return false;
    }
    sum.units += addend.units;
    return true;
}

double ToDouble(const ExactDecimal& value)
{
    return static_cast<double>(value.units) / static_cast<double>(PowerOfTen(value.scale));
}

int Collate(void*, int leftSize, const void* left, int rightSize, const void* right)
{
    return CompareDecimalTexts(std::string_view(static_cast<const char*>(left), static_cast<std::size_t>(leftSize)),
                               std::string_view(static_cast<const char*>(right), static_cast<std::size_t>(rightSize)));
}

// What SUM and AVG have added so far. It lives in SQLite's zeroed aggregate
// memory, so it is plain data whose zero is "nothing yet".
struct Accumulator
{
    enum class Mode : int
    {
        Empty,
        Integer,
        Decimal,
        Real
    };
    Mode mode;
    // Integers only, and their sum past 64 bits: SUM answers it wrapped, as
    // Spark's BIGINT sum does with ANSI mode off, and AVG from the total
    // kept as a double, as Spark averages integers.
    bool overflow;
    std::int64_t integer;
    double integerTotal;
    ExactDecimal decimal;
    double real;
    std::int64_t count;
};

double AccumulatedDouble(const Accumulator& sum)
{
    switch (sum.mode)
    {
    case Accumulator::Mode::Integer:
        return static_cast<double>(sum.integer);
    case Accumulator::Mode::Decimal:
        return ToDouble(sum.decimal);
    default:
        return sum.real;
    }
}

void AddReal(Accumulator& sum, double value)
{
    sum.real = AccumulatedDouble(sum) + value;
    sum.mode = Accumulator::Mode::Real;
}

void AddDecimal(Accumulator& sum, const ExactDecimal& value)
{
    if (sum.mode == Accumulator::Mode::Real)
    {
        sum.real += ToDouble(value);
        return;
    }
    if (sum.mode != Accumulator::Mode::Decimal)
    {
        sum.decimal = ExactDecimal{sum.integer, 0};
        sum.mode = Accumulator::Mode::Decimal;
    }
    if (!AddExact(sum.decimal, value))
    {
        // Beyond 38 digits: the sum goes on as a double.
        AddReal(sum, ToDouble(value));
    }
}

void AddInteger(Accumulator& sum, std::int64_t value)
{
    if (sum.mode == Accumulator::Mode::Decimal || sum.mode == Accumulator::Mode::Real)
    {
        AddDecimal(sum, ExactDecimal{value, 0});
        return;
    }
    sum.mode = Accumulator::Mode::Integer;
    sum.integerTotal += static_cast<double>(value);
    if (__builtin_add_overflow(sum.integer, value, &sum.integer))
    {
        sum.overflow = true;
    }
}

// A double the decimal functions gave stands for the exact decimal its
// shortest text spells (they give at most 15 digits so); any other is added
// as a double.
void AddDouble(Accumulator& sum, sqlite3_value* value)
{
    const double real = sqlite3_value_double(value);
    if (sqlite3_value_subtype(value) == kExactDecimalSubtype && std::isfinite(real))
    {
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::fixed);
        if (const std::optional<ExactDecimal> exact = ParseExactDecimal(std::string_view(buffer, written.ptr - buffer)))
        {
            AddDecimal(sum, *exact);
            return;
        }
    }
    AddReal(sum, real);
}

void AddValue(Accumulator& sum, sqlite3_value* value)
{
    switch (sqlite3_value_type(value))
    {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        AddInteger(sum, sqlite3_value_int64(value));
        break;
    case SQLITE_TEXT:
    {
        const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                    static_cast<std::size_t>(sqlite3_value_bytes(value)));
        const std::optional<ExactDecimal> exact = ParseExactDecimal(text);
        if (exact && text.find('.') != std::string_view::npos)
        {
            AddDecimal(sum, *exact);
        }
        else if (sqlite3_value_numeric_type(value) == SQLITE_INTEGER)
        {
            AddInteger(sum, sqlite3_value_int64(value));
        }
        else
        {
            AddReal(sum, sqlite3_value_double(value));
        }
        break;
    }
    default:
        AddDouble(sum, value);
        break;
    }
    ++sum.count;
}

// The aggregate's accumulator in SQLite's zeroed aggregate memory, which is
// aligned for 8 bytes only while the 128-bit sum needs 16; null when asked
// not to create it and no row has been added.
Accumulator* AccumulatorOf(sqlite3_context* context, bool create)
{
    constexpr std::uintptr_t alignment = alignof(Accumulator);
    void* raw = sqlite3_aggregate_context(context, create ? int{sizeof(Accumulator) + alignment} : 0);
    if (raw == nullptr)
    {
        return nullptr;
    }
    const std::uintptr_t address = (reinterpret_cast<std::uintptr_t>(raw) + alignment - 1) & ~(alignment - 1);
    return reinterpret_cast<Accumulator*>(address);
}

void Step(sqlite3_context* context, int, sqlite3_value** arguments)
{
    Accumulator* sum = AccumulatorOf(context, true);
    if (sum != nullptr)
    {
        AddValue(*sum, arguments[0]);
    }
}

const Accumulator* Finished(sqlite3_context* context)
{
    const Accumulator* sum = AccumulatorOf(context, false);
    if (sum == nullptr || sum->mode == Accumulator::Mode::Empty)
    {
        sqlite3_result_null(context);
        return nullptr;
    }
    return sum;
}

// A double carries up to 15 significant digits back to the same decimal
// text; such a result goes out as that double, so that SQLite compares and
// sorts it as a number (a function's text result has no collation). Wider
// ones keep their exact text.
void AnswerDecimal(sqlite3_context* context, const ExactDecimal& value)
{
    const std::string text = ExactDecimalText(value);
    const std::size_t digits =
        text.find_first_of("123456789") == std::string::npos
            ? 0
            : text.size() - text.find_first_of("123456789") - (text.find('.') == std::string::npos ? 0 : 1);
    if (digits <= kDoubleDigits)
    {
        sqlite3_result_double(context, std::strtod(text.c_str(), nullptr));
        return;
    }
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void FinishSum(sqlite3_context* context)
{
    const Accumulator* sum = Finished(context);
    if (sum == nullptr)
    {
        return;
    }
    switch (sum->mode)
    {
    case Accumulator::Mode::Integer:
        sqlite3_result_int64(context, sum->integer);
        break;
    case Accumulator::Mode::Decimal:
        AnswerDecimal(context, sum->decimal);
        break;
    default:
        sqlite3_result_double(context, sum->real);
        break;
    }
}

// The exact quotient of a decimal sum by its count, rounded half up at the
// sum's scale plus four, or ten digits; nullopt when that needs more than 38
// digits.
std::optional<ExactDecimal> ExactAverage(ExactDecimal sum, std::int64_t count)
{
    const int scale = std::min(kMaxDigits, std::max(sum.scale + kAverageExtraScale, kAverageMinimumScale));
    if (!Rescale(sum, scale + 1))
    {
        return std::nullopt;
    }
    Units quotient = sum.units / count;
    quotient += quotient % 10 >= 5 ? 10 : quotient % 10 <= -5 ? -10 : 0;
    return ExactDecimal{quotient / 10, scale};
}

void FinishAverage(sqlite3_context* context)
{
    const Accumulator* sum = Finished(context);
    if (sum == nullptr)
    {
        return;
    }
    if (sum->mode == Accumulator::Mode::Decimal)
    {
        if (const std::optional<ExactDecimal> average = ExactAverage(sum->decimal, sum->count))
        {
            AnswerDecimal(context, *average);
            return;
        }
    }
    const double total =
        sum->mode == Accumulator::Mode::Integer && sum->overflow ? sum->integerTotal : AccumulatedDouble(*sum);
    sqlite3_result_double(context, total / static_cast<double>(sum->count));
}

// spark_decimal(text): the literal's text, kept as text.
void KeepDecimalText(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_result_value(context, arguments[0]);
}

} // namespace

bool NeedsExactDecimal(std::string_view literal)
{
    const std::optional<DecimalParts> parts = SplitDecimal(literal);
    if (!parts || literal.find_first_of("+- ") != std::string_view::npos)
    {
        return false;
    }
    const bool point = literal.find('.') != std::string_view::npos;
    const std::size_t leadingZeros = parts->integer.empty() ? std::min(parts->fraction.size(),
                                                                       parts->fraction.find_first_not_of('0'))
                                                            : 0;
    const std::size_t significant = parts->integer.size() + parts->fraction.size() - leadingZeros;
    if (significant > static_cast<std::size_t>(kMaxDigits))
    {
        return false;
    }
    if (!point)
    {
        // An integer that fits 64 bits is one to SQLite, exactly.
        const std::string_view largest = "9223372036854775807";
        return parts->integer.size() > largest.size() ||
               (parts->integer.size() == largest.size() && parts->integer > largest);
    }
    // SQLite writes a double as text with 15 significant digits, and with
    // an exponent below 0.0001 or from 10^15 on.
    constexpr std::size_t kExponentBelowZeros = 4;
    return significant > kDoubleDigits || parts->integer.size() > kDoubleDigits || leadingZeros >= kExponentBelowZeros;
}

std::string DecimalLiteralType(std::string_view literal)
{
    if (!literal.empty() && (literal.front() == '-' || literal.front() == '+'))
    {
        literal.remove_prefix(1);
    }
    const std::optional<DecimalParts> parts = SplitDecimal(literal);
    if (!parts)
    {
        return "";
    }
    // Spark counts the fraction's digits as written, trailing zeros too.
    const std::size_t point = literal.find('.');
    const std::size_t scale = point == std::string_view::npos ? 0 : literal.size() - point - 1;
    const std::size_t precision = std::max(parts->integer.size() + scale, std::max<std::size_t>(scale, 1));
    return "DECIMAL(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
}

std::optional<ExactDecimal> ParseExactDecimal(std::string_view text)
{
    const std::optional<DecimalParts> parts = SplitDecimal(text);
    if (!parts || parts->integer.size() + parts->fraction.size() > static_cast<std::size_t>(kMaxDigits))
    {
        return std::nullopt;
    }
    ExactDecimal value;
    for (const std::string_view digits : {parts->integer, parts->fraction})
    {
        for (const char digit : digits)
        {
            value.units = value.units * 10 + (digit - '0');
        }
    }
    value.scale = static_cast<int>(parts->fraction.size());
    if (parts->negative)
    {
        value.units = -value.units;
    }
    return value;
}

std::string ExactDecimalText(const ExactDecimal& value)
{
    Units magnitude = value.units < 0 ? -value.units : value.units;
    std::string digits;
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    const auto scale = static_cast<std::size_t>(value.scale);
    if (digits.size() <= scale)
    {
        digits.insert(0, scale + 1 - digits.size(), '0');
    }
    if (scale > 0)
    {
        digits.insert(digits.size() - scale, ".");
    }
    return (value.units < 0 ? "-" : "") + digits;
}

int CompareDecimalTexts(std::string_view left, std::string_view right)
{
    const std::optional<DecimalParts> leftParts = SplitDecimal(left);
    const std::optional<DecimalParts> rightParts = SplitDecimal(right);
    if (leftParts && rightParts)
    {
        if (leftParts->negative != rightParts->negative)
        {
            return leftParts->negative ? -1 : 1;
        }
        const int magnitude = CompareMagnitudes(*leftParts, *rightParts);
        return leftParts->negative ? -magnitude : magnitude;
    }
    if (leftParts || rightParts)
    {
        return leftParts ? -1 : 1;
    }
    const int bytes = left.compare(right);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

void RegisterSparkDecimals(sqlite3* db)
{
    sqlite3_create_collation(db, kDecimalCollation, SQLITE_UTF8, nullptr, Collate);
    // SUM and AVG read their arguments' subtypes (see AddDouble).
    const int aggregateFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_SUBTYPE;
    sqlite3_create_function(db, "sum", 1, aggregateFlags, nullptr, nullptr, Step, FinishSum);
    sqlite3_create_function(db, kDecimalLiteral, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, KeepDecimalText,
                            nullptr, nullptr);
    sqlite3_create_function(db, "avg", 1, aggregateFlags, nullptr, nullptr, Step, FinishAverage);
    RegisterDecimalValues(db);
}

} // namespace FerrowTestServer
