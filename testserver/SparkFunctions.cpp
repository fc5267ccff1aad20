// The server's string, arithmetic and date functions for SQLite. Dates and
// timestamps are SQLite text ("YYYY-MM-DD[ HH:MM:SS[.fraction]]", a stored
// timestamp its instant, read in the session's zone); a value that is not
// such a text gives NULL, as the server gives for a bad date.
// Any NULL argument gives NULL, except in GREATEST and LEAST, which skip
// NULLs, and NVL, which gives its second where its first is NULL.
// SQLite's own HEX, one-argument LOG, LIKE, ROUND, UPPER, LOWER, SUBSTR,
// SQRT and CHAR are replaced by Spark's meanings. The date and interval arithmetic is in
// SparkTime.cpp.
#include "SparkFunctions.h"

#include "SparkDecimal.h"
#include "SparkFormatFunctions.h"
#include "SparkStringFunctions.h"
#include "SparkTime.h"
#include "SqliteArguments.h"
#include "TextUtilities.h"

#include <sqlite3.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace FerrowTestServer {

const char* const kIntegralDivide = "spark_div";
const char* const kRegexMatch = "spark_rlike";
const char* const kCaseBlindLike = "spark_ilike";
const char* const kPaddedCollation = "SPARK_CHAR";
const char* const kScalarSubqueryValue = "spark_scalar_subquery";

namespace {

std::string TextOf(sqlite3_value* value)
{
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value)))
                : std::string();
}

void AnswerText(sqlite3_context* context, const std::string& text)
{
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Answers a text that SQLite's length limit admits, else its too-big error,
// so that REPEAT and SPACE cannot exhaust the server's memory.
bool FitsLength(sqlite3_context* context, std::int64_t length)
{
    if (length > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1))
    {
        sqlite3_result_error_toobig(context);
        return false;
    }
    return true;
}

// The byte offset at which the character of that index starts; the text's
// size when it has no such character.
std::size_t StartOfCharacter(std::string_view text, std::size_t index)
{
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        if (!IsContinuation(text[at]) && index-- == 0)
        {
            return at;
        }
    }
    return text.size();
}

// Where the character after the one that starts at `at` starts.
std::size_t NextCharacter(std::string_view text, std::size_t at)
{
    for (++at; at < text.size() && IsContinuation(text[at]); ++at)
    {
    }
    return at;
}

// The first n characters, or the last n when from the end.
std::string Characters(const std::string& text, std::int64_t count, bool fromEnd)
{
    const auto length = static_cast<std::int64_t>(CharacterCount(text));
    if (count <= 0)
    {
        return std::string();
    }
    if (count >= length)
    {
        return text;
    }
    return fromEnd ? text.substr(StartOfCharacter(text, static_cast<std::size_t>(length - count)))
                   : text.substr(0, StartOfCharacter(text, static_cast<std::size_t>(count)));
}

// A text of SQLite's as it lies in SQLite's memory.
std::string_view ViewOf(sqlite3_value* value)
{
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string_view(reinterpret_cast<const char*>(text),
                                   static_cast<std::size_t>(sqlite3_value_bytes(value)))
                : std::string_view();
}

// Spark's upper and lower map every letter, by Unicode's full case
// mapping and no locale's rules (SQLite's own map ASCII letters only).
void CaseMapped(sqlite3_context* context, int count, sqlite3_value** values, bool upper)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(ViewOf(values[0]).data(), static_cast<int32_t>(ViewOf(values[0]).size())));
    if (upper)
    {
        text.toUpper(icu::Locale::getRoot());
    }
    else
    {
        text.toLower(icu::Locale::getRoot());
    }
    std::string mapped;
    AnswerText(context, text.toUTF8String(mapped));
}

// The session's zone, every function's data.
const SessionTimeZone* ZoneOf(sqlite3_context* context)
{
    return static_cast<const SessionTimeZone*>(sqlite3_user_data(context));
}

// LENGTH: the characters of a text, a U+0000 among them (SQLite's own stops
// counting at one), or the bytes of a binary value.
void Length(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    if (sqlite3_value_type(values[0]) == SQLITE_BLOB)
    {
        return sqlite3_result_int64(context, sqlite3_value_bytes(values[0]));
    }
    sqlite3_result_int64(context, static_cast<std::int64_t>(CharacterCount(ViewOf(values[0]))));
}

void Concat(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    std::string text;
    for (int index = 0; index < count; ++index)
    {
        // A timestamp joins as its text in the session's zone.
        text += ShownText(TextOf(values[index]), ZoneOf(context));
    }
    AnswerText(context, text);
}

// The modulo with the divisor's sign; NULL for a zero divisor.
void Pmod(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    if (sqlite3_value_numeric_type(values[0]) == SQLITE_INTEGER &&
        sqlite3_value_numeric_type(values[1]) == SQLITE_INTEGER)
    {
        const std::int64_t dividend = sqlite3_value_int64(values[0]);
        const std::int64_t divisor = sqlite3_value_int64(values[1]);
        if (divisor == 0)
        {
            return sqlite3_result_null(context);
        }
        // -1 divides everything; the remainder of INT64_MIN by it overflows.
        const std::int64_t remainder = (divisor == -1) ? 0 : dividend % divisor;
        const std::int64_t result = (remainder != 0 && ((remainder < 0) != (divisor < 0))) ? remainder + divisor
                                                                                           : remainder;
        return sqlite3_result_int64(context, result);
    }
    const double divisor = sqlite3_value_double(values[1]);
    if (divisor == 0)
    {
        return sqlite3_result_null(context);
    }
    double remainder = std::fmod(sqlite3_value_double(values[0]), divisor);
    if (remainder != 0 && ((remainder < 0) != (divisor < 0)))
    {
        remainder += divisor;
    }
    sqlite3_result_double(context, remainder);
}

// LOCATE(substring, string[, start]): the 1-based character position of the
// first occurrence at or after start, 0 when there is none or start < 1.
void Locate(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::string needle = TextOf(values[0]);
    const std::string haystack = TextOf(values[1]);
    const std::int64_t start = (count == 3) ? sqlite3_value_int64(values[2]) : 1;
    // One start beyond the last character finds only the empty text.
    if (start < 1 || start > static_cast<std::int64_t>(CharacterCount(haystack)) + 1)
    {
        return sqlite3_result_int64(context, 0);
    }
    const std::size_t found = haystack.find(needle, StartOfCharacter(haystack, static_cast<std::size_t>(start - 1)));
    if (found == std::string::npos)
    {
        return sqlite3_result_int64(context, 0);
    }
    const std::string_view before = std::string_view(haystack).substr(0, found);
    sqlite3_result_int64(context, static_cast<std::int64_t>(CharacterCount(before)) + 1);
}

void LeftOrRight(sqlite3_context* context, int count, sqlite3_value** values, bool fromEnd)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    AnswerText(context, Characters(TextOf(values[0]), sqlite3_value_int64(values[1]), fromEnd));
}

void Repeated(sqlite3_context* context, const std::string& text, std::int64_t times)
{
    if (times <= 0 || text.empty())
    {
        return AnswerText(context, std::string());
    }
    if (times > std::numeric_limits<std::int64_t>::max() / static_cast<std::int64_t>(text.size()) ||
        !FitsLength(context, times * static_cast<std::int64_t>(text.size())))
    {
        return sqlite3_result_error_toobig(context);
    }
    std::string result;
    result.reserve(static_cast<std::size_t>(times) * text.size());
    for (std::int64_t copy = 0; copy < times; ++copy)
    {
        result += text;
    }
    AnswerText(context, result);
}

// The code point of the first character; 0 for the empty text.
void Ascii(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::string text = TextOf(values[0]);
    if (text.empty())
    {
        return sqlite3_result_int64(context, 0);
    }
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const int extra = (lead >= 0xF0) ? 3 : (lead >= 0xE0) ? 2 : (lead >= 0xC0) ? 1 : 0;
    std::int64_t code = (extra == 0) ? lead : (lead & (0x3F >> extra));
    for (int at = 1; at <= extra && at < static_cast<int>(text.size()); ++at)
    {
        code = (code << 6) | (static_cast<unsigned char>(text[static_cast<std::size_t>(at)]) & 0x3F);
    }
    sqlite3_result_int64(context, code);
}

struct DateTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    double second = 0;
};

// "YYYY-MM-DD", then optionally a blank or T and "HH:MM[:SS[.fraction]]";
// a timestamp's instant as its wall-clock time in the session's zone.
std::optional<DateTime> ParseDateTime(sqlite3_context* context, sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
    {
        return std::nullopt;
    }
    const std::string text = ShownText(TextOf(value), ZoneOf(context));
    DateTime parsed;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &parsed.year, &parsed.month, &parsed.day, &consumed) != 3 ||
        parsed.month < 1 || parsed.month > 12 || parsed.day < 1 ||
        parsed.day > DaysInMonth(parsed.year, parsed.month))
    {
        return std::nullopt;
    }
    const char* rest = text.c_str() + consumed;
    if (*rest == ' ' || *rest == 'T')
    {
        if (std::sscanf(rest + 1, "%2d:%2d:%lf", &parsed.hour, &parsed.minute, &parsed.second) < 2 ||
            parsed.hour > 23 || parsed.minute > 59 || parsed.second < 0 || parsed.second >= 60)
        {
            return std::nullopt;
        }
    }
    return parsed;
}

int DayOfYear(const DateTime& date)
{
    return static_cast<int>(DaysFromCivil(date.year, date.month, date.day) - DaysFromCivil(date.year, 1, 1)) + 1;
}

// 1 for Monday through 7 for Sunday.
int IsoWeekday(std::int64_t days)
{
    return static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
}

// The ISO 8601 week: the week holding the date's Thursday, counted in that
// Thursday's year.
int IsoWeek(const DateTime& date)
{
    const std::int64_t days = DaysFromCivil(date.year, date.month, date.day);
    const std::int64_t thursday = days - IsoWeekday(days) + 4;
    int year = date.year + 1;
    while (DaysFromCivil(year, 1, 1) > thursday)
    {
        --year;
    }
    return static_cast<int>((thursday - DaysFromCivil(year, 1, 1)) / 7) + 1;
}

enum class DatePart
{
    Year,
    Month,
    DayOfMonth,
    Hour,
    Minute,
    Second,
    Quarter,
    DayOfWeek,
    DayOfYear,
    Week
};

int PartOf(const DateTime& date, DatePart part)
{
    switch (part)
    {
    case DatePart::Year:
        return date.year;
    case DatePart::Month:
        return date.month;
    case DatePart::DayOfMonth:
        return date.day;
    case DatePart::Hour:
        return date.hour;
    case DatePart::Minute:
        return date.minute;
    case DatePart::Second:
        return static_cast<int>(date.second);
    case DatePart::Quarter:
        return (date.month - 1) / 3 + 1;
    case DatePart::DayOfWeek:
        // 1 for Sunday through 7 for Saturday.
        return IsoWeekday(DaysFromCivil(date.year, date.month, date.day)) % 7 + 1;
    case DatePart::DayOfYear:
        return DayOfYear(date);
    case DatePart::Week:
        return IsoWeek(date);
    }
    return 0;
}

template <DatePart Part>
void DatePartFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    const std::optional<DateTime> date = ParseDateTime(context, values[0]);
    if (!date)
    {
        return sqlite3_result_null(context);
    }
    sqlite3_result_int64(context, PartOf(*date, Part));
}

double SecondsOfDay(const DateTime& date)
{
    return date.hour * 3600.0 + date.minute * 60.0 + date.second;
}

bool IsLastDayOfMonth(const DateTime& date)
{
    return date.day == DaysInMonth(date.year, date.month);
}

// Whole months when the days of month agree or both are month ends, else
// the rest counted in months of 31 days; rounded to 8 digits.
void MonthsBetween(sqlite3_context* context, int, sqlite3_value** values)
{
    const std::optional<DateTime> end = ParseDateTime(context, values[0]);
    const std::optional<DateTime> start = ParseDateTime(context, values[1]);
    if (!end || !start)
    {
        return sqlite3_result_null(context);
    }
    const double months = (end->year - start->year) * 12.0 + (end->month - start->month);
    if (end->day == start->day || (IsLastDayOfMonth(*end) && IsLastDayOfMonth(*start)))
    {
        return sqlite3_result_double(context, months);
    }
    const double seconds = (end->day - start->day) * 86400.0 + SecondsOfDay(*end) - SecondsOfDay(*start);
    sqlite3_result_double(context, std::round((months + seconds / (31 * 86400.0)) * 1e8) / 1e8);
}

void DateDiff(sqlite3_context* context, int, sqlite3_value** values)
{
    const std::optional<DateTime> end = ParseDateTime(context, values[0]);
    const std::optional<DateTime> start = ParseDateTime(context, values[1]);
    if (!end || !start)
    {
        return sqlite3_result_null(context);
    }
    sqlite3_result_int64(context, DaysFromCivil(end->year, end->month, end->day) -
                                      DaysFromCivil(start->year, start->month, start->day));
}

bool IsNumeric(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Numbers compare by value, anything else by its text.
bool IsGreater(sqlite3_value* left, sqlite3_value* right)
{
    if (IsNumeric(left) && IsNumeric(right))
    {
        if (sqlite3_value_type(left) == SQLITE_INTEGER && sqlite3_value_type(right) == SQLITE_INTEGER)
        {
            return sqlite3_value_int64(left) > sqlite3_value_int64(right);
        }
        return sqlite3_value_double(left) > sqlite3_value_double(right);
    }
    return TextOf(left) > TextOf(right);
}

// GREATEST and LEAST: the greatest or least of the values that are not NULL;
// NULL only when all are.
template <bool Greatest>
void Extreme(sqlite3_context* context, int count, sqlite3_value** values)
{
    sqlite3_value* chosen = nullptr;
    for (int index = 0; index < count; ++index)
    {
        if (sqlite3_value_type(values[index]) != SQLITE_NULL &&
            (!chosen || (Greatest ? IsGreater(values[index], chosen) : IsGreater(chosen, values[index]))))
        {
            chosen = values[index];
        }
    }
    if (chosen)
    {
        sqlite3_result_value(context, chosen);
    }
    else
    {
        sqlite3_result_null(context);
    }
}

// A number of the division exactly as its decimal digits: a DECIMAL is its
// text, a double its shortest digits; nothing for text that is no number.
std::optional<ExactDecimal> DecimalOperandOf(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_FLOAT)
    {
        return ParseExactDecimal(TrimText(TextOf(value)));
    }
    char shortest[400];
    const std::to_chars_result written =
        std::to_chars(shortest, shortest + sizeof(shortest), sqlite3_value_double(value), std::chars_format::fixed);
    return written.ec == std::errc() ? ParseExactDecimal(std::string_view(shortest, static_cast<std::size_t>(
                                                                                         written.ptr - shortest)))
                                     : std::nullopt;
}

ExactDecimal::Units PowerOfTen(int exponent)
{
    ExactDecimal::Units power = 1;
    for (int k = 0; k < exponent; ++k)
    {
        power *= 10;
    }
    return power;
}

// x DIV y, Spark's integral division (the shim writes it as spark_div(x,
// y)): the quotient cut towards zero, a BIGINT; NULL for a zero divisor.
// Integers divide as integers, the least one by -1 wrapping as Spark's
// does; a number with a fraction divides exactly by its decimal digits, as
// Spark divides a DECIMAL.
void IntegralDivide(sqlite3_context* context, int count, sqlite3_value** values)
{
    // Units below 10^19 times a power of ten up to 10^18 stay within 128 bits.
    constexpr ExactDecimal::Units kWithin = ExactDecimal::Units(1000000000000000000LL) * 10;
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    if (sqlite3_value_numeric_type(values[0]) == SQLITE_INTEGER &&
        sqlite3_value_numeric_type(values[1]) == SQLITE_INTEGER)
    {
        const std::int64_t dividend = sqlite3_value_int64(values[0]);
        const std::int64_t divisor = sqlite3_value_int64(values[1]);
        if (divisor == 0)
        {
            return sqlite3_result_null(context);
        }
        return sqlite3_result_int64(context, divisor == -1 ? static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(dividend))
                                                           : dividend / divisor);
    }
    const std::optional<ExactDecimal> dividend = DecimalOperandOf(values[0]);
    const std::optional<ExactDecimal> divisor = DecimalOperandOf(values[1]);
    if (!dividend || !divisor || divisor->units == 0)
    {
        return sqlite3_result_null(context);
    }
    // x / y = (x.units * 10^y.scale) / (y.units * 10^x.scale), within 128
    // bits while the scales are small.
    if (dividend->scale > 18 || divisor->scale > 18 || dividend->units > kWithin || dividend->units < -kWithin ||
        divisor->units > kWithin || divisor->units < -kWithin)
    {
        const double quotient = std::trunc(std::strtod(TextOf(values[0]).c_str(), nullptr) /
                                           std::strtod(TextOf(values[1]).c_str(), nullptr));
        return std::fabs(quotient) < 9.2e18 ? sqlite3_result_int64(context, static_cast<std::int64_t>(quotient))
                                            : sqlite3_result_null(context);
    }
    const ExactDecimal::Units quotient = (dividend->units * PowerOfTen(divisor->scale)) /
                                         (divisor->units * PowerOfTen(dividend->scale));
    if (quotient > std::numeric_limits<std::int64_t>::max() || quotient < std::numeric_limits<std::int64_t>::min())
    {
        return sqlite3_result_null(context);
    }
    sqlite3_result_int64(context, static_cast<std::int64_t>(quotient));
}

// NVL(a, b): a, or b where a is NULL.
void Nvl(sqlite3_context* context, int, sqlite3_value** values)
{
    sqlite3_result_value(context, values[sqlite3_value_type(values[0]) == SQLITE_NULL ? 1 : 0]);
}

// HEX: an integer as its two's-complement digits without leading zeros,
// anything else as the hexadecimal of its bytes; SQLite's own hex() would
// write an integer's decimal text, which CHAR's emulation cannot read back.
void Hex(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    if (sqlite3_value_type(values[0]) == SQLITE_INTEGER)
    {
        std::uint64_t number = static_cast<std::uint64_t>(sqlite3_value_int64(values[0]));
        do
        {
            text.insert(text.begin(), DIGITS[number & 0xF]);
            number >>= 4;
        } while (number != 0);
        return AnswerText(context, text);
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(values[0]));
    const int size = sqlite3_value_bytes(values[0]);
    for (int index = 0; index < size; ++index)
    {
        text += DIGITS[bytes[index] >> 4];
        text += DIGITS[bytes[index] & 0xF];
    }
    AnswerText(context, text);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// UNHEX: the bytes the hexadecimal text spells (an odd count of digits has
// a leading zero), NULL when it holds anything else.
void Unhex(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    std::string digits = TextOf(values[0]);
    if (digits.size() % 2 != 0)
    {
        digits.insert(digits.begin(), '0');
    }
    std::string bytes;
    for (std::size_t at = 0; at < digits.size(); at += 2)
    {
        const int high = HexDigit(digits[at]);
        const int low = HexDigit(digits[at + 1]);
        if (high < 0 || low < 0)
        {
            return sqlite3_result_null(context);
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// LOG with one argument is the natural logarithm, as in Spark (SQLite's is
// decimal); NULL where it is not defined. The two-argument form (base
// first) is SQLite's own and Spark's alike.
void NaturalLog(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values) || sqlite3_value_double(values[0]) <= 0)
    {
        return sqlite3_result_null(context);
    }
    sqlite3_result_double(context, std::log(sqlite3_value_double(values[0])));
}

// One element of a LIKE pattern, read where it starts: a character matched
// as written, or a wildcard; and where the next element starts.
struct PatternElement
{
    enum class Kind
    {
        Literal,
        One,
        Any
    } kind;
    std::string_view character;
    std::size_t next;
};

PatternElement ElementAt(std::string_view pattern, std::size_t at, std::string_view escape)
{
    std::size_t next = NextCharacter(pattern, at);
    std::string_view character = pattern.substr(at, next - at);
    if (character == escape)
    {
        at = next;
        next = NextCharacter(pattern, at);
        return {PatternElement::Kind::Literal, pattern.substr(at, next - at), next};
    }
    if (character == "%")
    {
        return {PatternElement::Kind::Any, character, next};
    }
    return {character == "_" ? PatternElement::Kind::One : PatternElement::Kind::Literal, character, next};
}

// Whether the escape character precedes only a wildcard or itself, which
// is all Spark admits.
bool EscapesAreValid(std::string_view pattern, std::string_view escape)
{
    for (std::size_t at = StartOfCharacter(pattern, 0); at < pattern.size();)
    {
        const std::size_t next = NextCharacter(pattern, at);
        if (pattern.substr(at, next - at) == escape)
        {
            if (next == pattern.size())
            {
                return false;
            }
            const std::size_t after = NextCharacter(pattern, next);
            const std::string_view escaped = pattern.substr(next, after - next);
            if (escaped != "%" && escaped != "_" && escaped != escape)
            {
                return false;
            }
            at = after;
            continue;
        }
        at = next;
    }
    return true;
}

// Whether the text matches the pattern. On a mismatch the last % seen takes
// one character more and matching resumes after it: the earlier % cannot do
// better, so the work stays within text times pattern and nothing is copied.
bool Matches(std::string_view text, std::string_view pattern, std::string_view escape)
{
    std::size_t at = StartOfCharacter(text, 0);
    std::size_t element = StartOfCharacter(pattern, 0);
    std::size_t afterAny = std::string_view::npos;
    std::size_t anyTook = 0;
    while (at < text.size())
    {
        if (element < pattern.size())
        {
            const PatternElement current = ElementAt(pattern, element, escape);
            if (current.kind == PatternElement::Kind::Any)
            {
                afterAny = current.next;
                anyTook = at;
                element = current.next;
                continue;
            }
            const std::size_t next = NextCharacter(text, at);
            if (current.kind == PatternElement::Kind::One || text.substr(at, next - at) == current.character)
            {
                element = current.next;
                at = next;
                continue;
            }
        }
        if (afterAny == std::string_view::npos)
        {
            return false;
        }
        anyTook = NextCharacter(text, anyTook);
        at = anyTook;
        element = afterAny;
    }
    while (element < pattern.size())
    {
        const PatternElement rest = ElementAt(pattern, element, escape);
        if (rest.kind != PatternElement::Kind::Any)
        {
            return false;
        }
        element = rest.next;
    }
    return true;
}

// x LIKE pattern [ESCAPE e], which SQLite calls as like(pattern, x[, e]):
// Spark's LIKE tells letter case apart and takes the backslash as the escape
// character unless the statement names another; SQLite's own folds ASCII
// case and has no escape character by default.
void SparkLike(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::string_view escape = (count == 3) ? ViewOf(values[2]) : std::string_view("\\");
    if (CharacterCount(escape) != 1)
    {
        return sqlite3_result_error(context, "the escape character must be one character", -1);
    }
    const std::string_view pattern = ViewOf(values[0]);
    if (!EscapesAreValid(pattern, escape))
    {
        return sqlite3_result_error(context, "the escape character may only precede '_', '%' or itself", -1);
    }
    sqlite3_result_int(context, Matches(ViewOf(values[1]), pattern, escape) ? 1 : 0);
}

// COT: the reciprocal of the tangent; an infinity at zero, as the server's
// double division gives it.
void Cot(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    sqlite3_result_double(context, 1.0 / std::tan(sqlite3_value_double(values[0])));
}

// A uniform double in [0, 1) from 64 random bits.
double UnitInterval(std::uint64_t bits)
{
    return static_cast<double>(bits >> 11) * (1.0 / 9007199254740992.0);
}

std::uint64_t SplitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// RAND(): uniform in [0, 1). RAND(seed): the same sequence over the rows of
// one statement for the same seed (NULL seeds as 0).
void Rand(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (count == 0)
    {
        std::uint64_t bits = 0;
        sqlite3_randomness(sizeof(bits), &bits);
        return sqlite3_result_double(context, UnitInterval(bits));
    }
    auto* state = static_cast<std::uint64_t*>(sqlite3_get_auxdata(context, 0));
    if (state == nullptr)
    {
        auto owned = std::make_unique<std::uint64_t>(static_cast<std::uint64_t>(sqlite3_value_int64(values[0])));
        state = owned.get();
        sqlite3_set_auxdata(context, 0, owned.release(), [](void* data) { delete static_cast<std::uint64_t*>(data); });
        // SQLite may drop the state at once, when the seed is no constant.
        state = static_cast<std::uint64_t*>(sqlite3_get_auxdata(context, 0));
        if (state == nullptr)
        {
            std::uint64_t once = static_cast<std::uint64_t>(sqlite3_value_int64(values[0]));
            return sqlite3_result_double(context, UnitInterval(SplitMix(once)));
        }
    }
    sqlite3_result_double(context, UnitInterval(SplitMix(*state)));
}

// An integer rounded half away from zero, or half to even, to a power of
// ten (places < 0).
std::int64_t RoundInteger(std::int64_t value, std::int64_t places, bool halfEven = false)
{
    if (places >= 0)
    {
        return value;
    }
    if (places < -18)
    {
        return 0;
    }
    std::int64_t unit = 1;
    for (std::int64_t k = 0; k < -places; ++k)
    {
        unit *= 10;
    }
    std::int64_t quotient = value / unit;
    const std::int64_t rest = value % unit;
    const std::int64_t magnitude = rest < 0 ? -rest : rest;
    const bool tie = magnitude == unit - magnitude;
    if (magnitude > unit - magnitude || (tie && (!halfEven || quotient % 2 != 0)))
    {
        quotient += (value < 0) ? -1 : 1;
    }
    return quotient * unit;
}

// A double rounded half up (or half to even), as the server rounds it: the
// shortest decimal text that reads back as the double is rounded at the
// place, so that 0.125 rounds to 0.13 and 2.5 to 3 (to 2 half to even).
double RoundDouble(double value, std::int64_t places, bool halfEven = false)
{
    if (!std::isfinite(value) || value == 0)
    {
        return value;
    }
    char shortest[40];
    for (int precision = 1; precision <= 17; ++precision)
    {
        std::snprintf(shortest, sizeof(shortest), "%.*e", precision - 1, value);
        if (std::strtod(shortest, nullptr) == value)
        {
            break;
        }
    }
    const std::string text = shortest;
    const bool negative = text[0] == '-';
    const std::size_t exponentAt = text.find('e');
    const int exponent = std::atoi(text.c_str() + exponentAt + 1);
    std::string digits;
    for (std::size_t at = negative ? 1 : 0; at < exponentAt; ++at)
    {
        if (text[at] != '.')
        {
            digits += text[at];
        }
    }
    // The digits kept: those down to the place.
    const std::int64_t kept = exponent + places + 1;
    if (kept >= static_cast<std::int64_t>(digits.size()) || places > 300 || places < -300)
    {
        return (places < -300) ? 0.0 : value;
    }
    if (kept < 0)
    {
        return 0.0;
    }
    std::string rounded = digits.substr(0, static_cast<std::size_t>(kept));
    const std::string_view dropped = std::string_view(digits).substr(static_cast<std::size_t>(kept));
    const bool tie = dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string_view::npos;
    const bool evenKept = rounded.empty() || (rounded.back() - '0') % 2 == 0;
    if (dropped[0] > '5' || (dropped[0] == '5' && !(tie && halfEven && evenKept)))
    {
        std::size_t at = rounded.size();
        while (at > 0 && rounded[at - 1] == '9')
        {
            rounded[--at] = '0';
        }
        if (at == 0)
        {
            rounded.insert(rounded.begin(), '1');
        }
        else
        {
            ++rounded[at - 1];
        }
    }
    if (rounded.empty())
    {
        return 0.0;
    }
    const std::string result = (negative ? "-" : "") + rounded + "e" + std::to_string(-places);
    return std::strtod(result.c_str(), nullptr);
}

// ROUND(x[, places]): half up; BROUND half to even; places may be
// negative. An integer stays one. (A DECIMAL's rounding is exact, see
// DecimalArithmetic.h.)
template <bool kHalfEven>
void Round(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t places = (count == 2) ? sqlite3_value_int64(values[1]) : 0;
    if (sqlite3_value_numeric_type(values[0]) == SQLITE_INTEGER)
    {
        return sqlite3_result_int64(context, RoundInteger(sqlite3_value_int64(values[0]), places, kHalfEven));
    }
    sqlite3_result_double(context, RoundDouble(sqlite3_value_double(values[0]), places, kHalfEven));
}

// x cut at the place towards plus or minus infinity on its decimal digits,
// as the server cuts a DECIMAL, and a double on its shortest text: 0.29 at
// two places stays 0.29, where binary arithmetic (0.29 * 100) gives
// 28.999999999999996 and so 0.28.
double CutTowards(double value, std::int64_t places, bool upwards)
{
    if (!std::isfinite(value) || value == 0 || places > 400 || places < -400)
    {
        return value;
    }
    char text[40];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::scientific);
    *written.ptr = '\0';
    const std::string_view shortest(text, static_cast<std::size_t>(written.ptr - text));
    const bool negative = shortest[0] == '-';
    const std::size_t exponentAt = shortest.find('e');
    const std::int64_t exponent = std::atoi(text + exponentAt + 1);
    std::string digits;
    for (std::size_t at = negative ? 1 : 0; at < exponentAt; ++at)
    {
        if (shortest[at] != '.')
        {
            digits += shortest[at];
        }
    }
    const std::int64_t kept = exponent + places + 1;
    if (kept >= static_cast<std::int64_t>(digits.size()))
    {
        return value;
    }
    // The shortest digits end in a non-zero one: what is cut off is never 0.
    std::string cut = digits.substr(0, static_cast<std::size_t>(std::max<std::int64_t>(kept, 0)));
    if (upwards != negative)
    {
        std::size_t at = cut.size();
        while (at > 0 && cut[at - 1] == '9')
        {
            cut[--at] = '0';
        }
        if (at == 0)
        {
            cut.insert(cut.begin(), '1');
        }
        else
        {
            ++cut[at - 1];
        }
    }
    if (cut.empty())
    {
        return 0.0;
    }
    const std::string result = (negative ? "-" : "") + cut + "e" + std::to_string(-places);
    return std::strtod(result.c_str(), nullptr);
}

// FLOOR(x, places) and CEIL(x, places); places may be negative. An integer
// cut at or after its point stays one.
void CutToPlaces(sqlite3_context* context, int count, sqlite3_value** values, bool upwards)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t places = sqlite3_value_int64(values[1]);
    if (sqlite3_value_numeric_type(values[0]) == SQLITE_INTEGER && places >= 0)
    {
        return sqlite3_result_int64(context, sqlite3_value_int64(values[0]));
    }
    sqlite3_result_double(context, CutTowards(sqlite3_value_double(values[0]), places, upwards));
}

// spark_double(text): the double a number literal's text names, correctly
// rounded as the server reads it (SQLite's own reading of a literal can be
// one unit off at the smallest magnitudes). SQLite holds no NaN, which
// stays the text 'NaN', as a DOUBLE column keeps it.
void ExactDouble(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const double value = std::strtod(TextOf(values[0]).c_str(), nullptr);
    if (std::isnan(value))
    {
        return sqlite3_result_text(context, "NaN", -1, SQLITE_STATIC);
    }
    sqlite3_result_double(context, value);
}

// substring(s, pos[, len]) and substr: Spark counts positions from 1, reads
// 0 as 1 and a negative one from the end, and gives nothing for a length
// below 1 (SQLite's own reads 0 before the first character and a negative
// length backwards). A binary value counts bytes.
void Substring(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const bool binary = sqlite3_value_type(values[0]) == SQLITE_BLOB;
    const std::string text = binary ? std::string(static_cast<const char*>(sqlite3_value_blob(values[0])),
                                                  static_cast<std::size_t>(sqlite3_value_bytes(values[0])))
                                    : TextOf(values[0]);
    const auto length = static_cast<std::int64_t>(binary ? text.size() : CharacterCount(text));
    // Spark's positions and lengths are INTs.
    const auto asInt = [](sqlite3_value* value) {
        return std::clamp<std::int64_t>(sqlite3_value_int64(value), std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max());
    };
    const std::int64_t position = asInt(values[1]);
    const std::int64_t wanted = count == 3 ? asInt(values[2]) : std::numeric_limits<std::int32_t>::max();
    std::int64_t start = position > 0 ? position - 1 : position < 0 ? length + position : 0;
    const std::int64_t end = std::min(start + wanted, length);
    start = std::max<std::int64_t>(start, 0);
    if (start >= end)
    {
        return binary ? sqlite3_result_zeroblob(context, 0) : sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    }
    const auto offset = [&](std::int64_t at) {
        return binary ? static_cast<std::size_t>(at) : StartOfCharacter(text, static_cast<std::size_t>(at));
    };
    const std::string part = text.substr(offset(start), offset(end) - offset(start));
    if (binary)
    {
        return sqlite3_result_blob(context, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
    }
    AnswerText(context, part);
}

// sqrt(x): a DOUBLE, NaN for a negative x (kept as its text, which a DOUBLE
// result reads as NaN; SQLite's own gives NULL).
void SquareRoot(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const double value = sqlite3_value_double(values[0]);
    if (std::isnan(value) || value < 0)
    {
        return sqlite3_result_text(context, "NaN", -1, SQLITE_STATIC);
    }
    sqlite3_result_double(context, std::sqrt(value));
}

// lpad(s, len[, pad]): s cut or padded on the left to len characters with
// the pad repeated (a blank by default); an empty pad pads nothing.
void LeftPad(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::string text = TextOf(values[0]);
    const std::int64_t wanted = sqlite3_value_int64(values[1]);
    const std::string pad = count == 3 ? TextOf(values[2]) : std::string(" ");
    const auto length = static_cast<std::int64_t>(CharacterCount(text));
    if (wanted <= length || pad.empty())
    {
        return AnswerText(context, Characters(text, wanted, false));
    }
    if (!FitsLength(context, wanted) || !FitsLength(context, wanted * static_cast<std::int64_t>(pad.size())))
    {
        return;
    }
    const std::int64_t missing = wanted - length;
    const auto padLength = static_cast<std::int64_t>(CharacterCount(pad));
    std::string padding;
    for (std::int64_t k = 0; k < missing / padLength; ++k)
    {
        padding += pad;
    }
    AnswerText(context, padding + Characters(pad, missing % padLength, false) + text);
}

// initcap(s): every letter lower case but the first of each word, words
// parted by blanks, as Spark writes it.
void InitialCapitals(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(ViewOf(values[0]).data(), static_cast<int32_t>(ViewOf(values[0]).size())));
    text.toLower(icu::Locale::getRoot());
    icu::UnicodeString titled;
    bool wordStart = true;
    for (int32_t at = 0; at < text.length();)
    {
        const UChar32 code = text.char32At(at);
        titled.append(wordStart ? u_totitle(code) : code);
        wordStart = code == ' ';
        at += U16_LENGTH(code);
    }
    std::string mapped;
    AnswerText(context, titled.toUTF8String(mapped));
}

// chr(n): the character of n's lowest byte (U+0000 to U+00FF); nothing for
// a negative n.
void CharacterOfCode(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t code = sqlite3_value_int64(values[0]);
    if (code < 0)
    {
        return sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    }
    const auto byte = static_cast<unsigned>(code & 0xFF);
    std::string text;
    if (byte < 0x80)
    {
        text += static_cast<char>(byte);
    }
    else
    {
        text += static_cast<char>(0xC0 | (byte >> 6));
        text += static_cast<char>(0x80 | (byte & 0x3F));
    }
    AnswerText(context, text);
}

// x RLIKE pattern, called as spark_rlike(x, pattern): whether the regular
// expression (ICU's, close to Java's) matches anywhere in x. A pattern that
// does not compile fails the statement.
void RegexMatch(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::string_view text = ViewOf(values[0]);
    const std::string_view pattern = ViewOf(values[1]);
    icu::RegexMatcher matcher(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), 0,
        status);
    if (U_FAILURE(status))
    {
        const std::string refusal = "[INVALID_PARAMETER_VALUE.PATTERN] The value of parameter(s) `regexp` in "
                                    "`rlike` is invalid: '" +
                                    std::string(pattern) + "'.";
        return sqlite3_result_error(context, refusal.c_str(), static_cast<int>(refusal.size()));
    }
    const icu::UnicodeString subject =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    matcher.reset(subject);
    const bool found = matcher.find(status);
    sqlite3_result_int(context, found && U_SUCCESS(status) ? 1 : 0);
}

// x ILIKE pattern, called as spark_ilike(x, pattern): LIKE of both in lower
// case, as Spark compares them.
void CaseBlindLike(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const auto lowered = [](std::string_view text) {
        icu::UnicodeString unicode =
            icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        unicode.toLower(icu::Locale::getRoot());
        std::string mapped;
        return unicode.toUTF8String(mapped);
    };
    const std::string text = lowered(ViewOf(values[0]));
    const std::string pattern = lowered(ViewOf(values[1]));
    const std::string_view escape("\\");
    if (!EscapesAreValid(pattern, escape))
    {
        return sqlite3_result_error(context, "the escape character may only precede '_', '%' or itself", -1);
    }
    sqlite3_result_int(context, Matches(text, pattern, escape) ? 1 : 0);
}

// A CHAR(n) column compares as Spark pads it beside a shorter value: the
// shorter text as if blanks followed it.
int ComparePadded(void*, int leftSize, const void* left, int rightSize, const void* right)
{
    const std::string_view a(static_cast<const char*>(left), static_cast<std::size_t>(leftSize));
    const std::string_view b(static_cast<const char*>(right), static_cast<std::size_t>(rightSize));
    const std::size_t longer = std::max(a.size(), b.size());
    for (std::size_t at = 0; at < longer; ++at)
    {
        const auto x = static_cast<unsigned char>(at < a.size() ? a[at] : ' ');
        const auto y = static_cast<unsigned char>(at < b.size() ? b[at] : ' ');
        if (x != y)
        {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Registration
{
    const char* name;
    int arguments; // -1 for any number
    Function function;
};

const Registration FUNCTIONS[] = {
    {"UCASE", 1, [](sqlite3_context* c, int n, sqlite3_value** v) { CaseMapped(c, n, v, true); }},
    {"LCASE", 1, [](sqlite3_context* c, int n, sqlite3_value** v) { CaseMapped(c, n, v, false); }},
    {"upper", 1, [](sqlite3_context* c, int n, sqlite3_value** v) { CaseMapped(c, n, v, true); }},
    {"lower", 1, [](sqlite3_context* c, int n, sqlite3_value** v) { CaseMapped(c, n, v, false); }},
    {"cot", 1, Cot},
    {"round", 1, Round<false>},
    {"round", 2, Round<false>},
    {"bround", 1, Round<true>},
    {"bround", 2, Round<true>},
    {"substring", 2, Substring},
    {"substring", 3, Substring},
    {"substr", 2, Substring},
    {"substr", 3, Substring},
    {"sqrt", 1, SquareRoot},
    {"lpad", 2, LeftPad},
    {"lpad", 3, LeftPad},
    {"initcap", 1, InitialCapitals},
    {"chr", 1, CharacterOfCode},
    {"char", 1, CharacterOfCode},
    {kRegexMatch, 2, RegexMatch},
    {"regexp_like", 2, RegexMatch},
    {kCaseBlindLike, 2, CaseBlindLike},
    {"FLOOR", 2, [](sqlite3_context* c, int n, sqlite3_value** v) { CutToPlaces(c, n, v, false); }},
    {"CEIL", 2, [](sqlite3_context* c, int n, sqlite3_value** v) { CutToPlaces(c, n, v, true); }},
    {"spark_double", 1, ExactDouble},
    {"length", 1, Length},
    {"CONCAT", -1, Concat},
    {"PMOD", 2, Pmod},
    {"LOCATE", 2, Locate},
    {"LOCATE", 3, Locate},
    {"LEFT", 2, [](sqlite3_context* c, int n, sqlite3_value** v) { LeftOrRight(c, n, v, false); }},
    {"RIGHT", 2, [](sqlite3_context* c, int n, sqlite3_value** v) { LeftOrRight(c, n, v, true); }},
    {"SPACE", 1,
     [](sqlite3_context* c, int n, sqlite3_value** v) {
         return AnyNull(n, v) ? sqlite3_result_null(c) : Repeated(c, " ", sqlite3_value_int64(v[0]));
     }},
    {"REPEAT", 2,
     [](sqlite3_context* c, int n, sqlite3_value** v) {
         return AnyNull(n, v) ? sqlite3_result_null(c) : Repeated(c, TextOf(v[0]), sqlite3_value_int64(v[1]));
     }},
    {"ASCII", 1, Ascii},
    {"YEAR", 1, DatePartFunction<DatePart::Year>},
    {"MONTH", 1, DatePartFunction<DatePart::Month>},
    {"DAYOFMONTH", 1, DatePartFunction<DatePart::DayOfMonth>},
    {"HOUR", 1, DatePartFunction<DatePart::Hour>},
    {"MINUTE", 1, DatePartFunction<DatePart::Minute>},
    {"SECOND", 1, DatePartFunction<DatePart::Second>},
    {"QUARTER", 1, DatePartFunction<DatePart::Quarter>},
    {"DAYOFWEEK", 1, DatePartFunction<DatePart::DayOfWeek>},
    {"DAYOFYEAR", 1, DatePartFunction<DatePart::DayOfYear>},
    {"WEEK", 1, DatePartFunction<DatePart::Week>},
    {"months_between", 2, MonthsBetween},
    {"DATEDIFF", 2, DateDiff},
    {"GREATEST", -1, Extreme<true>},
    {"LEAST", -1, Extreme<false>},
    {kIntegralDivide, 2, IntegralDivide},
    {"div", 2, IntegralDivide},
    {"NVL", 2, Nvl},
    {"HEX", 1, Hex},
    {"UNHEX", 1, Unhex},
    {"LOG", 1, NaturalLog},
    {"LIKE", 2, SparkLike},
    {"LIKE", 3, SparkLike},
};

// What spark_scalar_subquery has seen: how many rows and the first one's
// value. It lives in SQLite's zeroed aggregate memory.
struct ScalarSubqueryRows
{
    std::int64_t rows;
    sqlite3_value* first;
};

void ScalarSubqueryStep(sqlite3_context* context, int, sqlite3_value** values)
{
    auto* seen = static_cast<ScalarSubqueryRows*>(sqlite3_aggregate_context(context, sizeof(ScalarSubqueryRows)));
    if (seen == nullptr)
    {
        return sqlite3_result_error_nomem(context);
    }
    if (seen->rows++ == 0)
    {
        seen->first = sqlite3_value_dup(values[0]);
    }
}

void ScalarSubqueryFinal(sqlite3_context* context)
{
    auto* seen = static_cast<ScalarSubqueryRows*>(sqlite3_aggregate_context(context, 0));
    if (seen == nullptr || seen->rows == 0)
    {
        return sqlite3_result_null(context);
    }
    if (seen->rows > 1)
    {
        sqlite3_result_error(context,
                             "[SCALAR_SUBQUERY_TOO_MANY_ROWS] More than one row returned by a subquery used as an "
                             "expression.",
                             -1);
    }
    else
    {
        sqlite3_result_value(context, seen->first);
    }
    sqlite3_value_free(seen->first);
}

} // namespace

void RegisterSparkFunctions(sqlite3* db, const SessionTimeZone* zone)
{
    for (const Registration& registration : FUNCTIONS)
    {
        sqlite3_create_function(db, registration.name, registration.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                const_cast<SessionTimeZone*>(zone), registration.function, nullptr, nullptr);
    }
    for (const int arguments : {0, 1})
    {
        sqlite3_create_function(db, "rand", arguments, SQLITE_UTF8, nullptr, Rand, nullptr, nullptr);
    }
    sqlite3_create_collation(db, kPaddedCollation, SQLITE_UTF8, nullptr, ComparePadded);
    sqlite3_create_function(db, kScalarSubqueryValue, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                            ScalarSubqueryStep, ScalarSubqueryFinal);
    RegisterSparkTimeFunctions(db, zone);
    RegisterSparkFormatFunctions(db, zone);
    RegisterSparkStringFunctions(db);
}

} // namespace FerrowTestServer
