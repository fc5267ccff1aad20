#include "StatementShim.h"

#include "SparkCasts.h"
#include "SparkCollections.h"
#include "SparkDecimal.h"
#include "SparkFormatFunctions.h"
#include "SparkFunctions.h"
#include "SparkTime.h"
#include "SparkTypes.h"
#include "SqlEngine.h"
#include "TextUtilities.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace FerrowTestServer {

namespace {

// The character a one-letter backslash escape of a Spark string literal
// stands for.
char Unescaped(char escaped)
{
    switch (escaped)
    {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case 'b':
        return '\b';
    case 'Z':
        return '\x1a';
    case '0':
        return '\0';
    default:
        return escaped;
    }
}

// The UTF-8 bytes of a code point below U+10000.
std::string Utf8Of(unsigned code)
{
    std::string bytes;
    if (code < 0x80)
    {
        bytes += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        bytes += static_cast<char>(0xC0 | (code >> 6));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        bytes += static_cast<char>(0xE0 | (code >> 12));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
    return bytes;
}

// The escape with more than one character after the backslash at `at`:
// \uXXXX (four hex digits) and an octal \[01][0-7][0-7], as Spark reads
// them; its text and where it ends, or nothing for any other.
std::optional<std::pair<std::string, std::size_t>> LongEscapeAt(const std::string& sql, std::size_t at)
{
    const auto within = [&sql, at](std::size_t count, const char* allowed) {
        return at + count < sql.size() &&
               sql.find_first_not_of(allowed, at + 2) >= at + count + 1;
    };
    if (sql[at + 1] == 'u' && within(5, "0123456789abcdefABCDEF"))
    {
        return std::make_pair(Utf8Of(static_cast<unsigned>(std::stoul(sql.substr(at + 2, 4), nullptr, 16))), at + 6);
    }
    const char first = sql[at + 1];
    if ((first == '0' || first == '1') && within(3, "01234567"))
    {
        const unsigned code = static_cast<unsigned>(((first - '0') << 6) | ((sql[at + 2] - '0') << 3) | (sql[at + 3] - '0'));
        return std::make_pair(Utf8Of(code), at + 4);
    }
    return std::nullopt;
}

// Copies the Spark literal that starts at `at` as an SQLite literal (quotes
// doubled, no escapes); returns the position after it. SQLite ends a
// statement's text at a NUL, inside a literal too, and Spark reads one
// there (raw or escaped) as the character U+0000: it becomes char(0) joined
// to the text around it, the whole in parentheses.
std::size_t CopyStringLiteral(const std::string& sql, std::size_t at, std::string& out)
{
    const std::size_t start = out.size();
    bool joined = false;
    const auto append = [&out, &joined](const std::string& text) {
        for (const char value : text)
        {
            if (value == '\0')
            {
                out += "' || char(0) || '";
                joined = true;
                continue;
            }
            out += value;
            if (value == '\'')
            {
                out += '\'';
            }
        }
    };
    out += '\'';
    std::size_t i = at + 1;
    for (; i < sql.size(); ++i)
    {
        const char c = sql[i];
        if (c == '\\' && i + 1 < sql.size())
        {
            if (const auto escape = LongEscapeAt(sql, i))
            {
                append(escape->first);
                i = escape->second - 1;
                continue;
            }
            const char escaped = sql[++i];
            // Spark keeps \% and \_ whole, for LIKE patterns.
            if (escaped == '%' || escaped == '_')
            {
                out += '\\';
                out += escaped;
                continue;
            }
            append(std::string(1, Unescaped(escaped)));
            continue;
        }
        if (c == '\'')
        {
            // Spark also reads '' inside a literal as one quote.
            if (i + 1 < sql.size() && sql[i + 1] == '\'')
            {
                out += "''";
                ++i;
                continue;
            }
            break;
        }
        append(std::string(1, c));
    }
    out += '\'';
    if (joined)
    {
        out.insert(start, 1, '(');
        out += ')';
    }
    return i < sql.size() ? i + 1 : i;
}

std::size_t CopyQuoted(const std::string& sql, std::size_t at, std::string& out)
{
    const char quote = sql[at];
    std::size_t end = sql.find(quote, at + 1);
    end = end == std::string::npos ? sql.size() : end + 1;
    out.append(sql, at, end - at);
    return end;
}

// Whether the word is the keyword, written in any letter case.
bool IsKeyword(std::string_view word, std::string_view upperKeyword)
{
    if (word.size() != upperKeyword.size())
    {
        return false;
    }
    for (std::size_t at = 0; at < word.size(); ++at)
    {
        if (std::toupper(static_cast<unsigned char>(word[at])) != upperKeyword[at])
        {
            return false;
        }
    }
    return true;
}

std::size_t SkipBlanks(const std::string& sql, std::size_t at)
{
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at])))
    {
        ++at;
    }
    return at;
}

// The word at `at`.
std::string_view WordAt(const std::string& sql, std::size_t at)
{
    std::size_t end = at;
    while (end < sql.size() && IsWordChar(sql[end]))
    {
        ++end;
    }
    return std::string_view(sql).substr(at, end - at);
}

bool IsTextStoredType(std::string_view word)
{
    return IsKeyword(word, "STRING") || IsKeyword(word, "DATE") || IsKeyword(word, "TIMESTAMP");
}

// The one word before the current one that a rewrite looks at, when only
// blanks stand between them.
enum class Preceding
{
    Nothing,
    As,
    Into,
    OtherWord
};

Preceding PrecedingOf(std::string_view word)
{
    return IsKeyword(word, "AS") ? Preceding::As : IsKeyword(word, "INTO") ? Preceding::Into : Preceding::OtherWord;
}


// Where the quoted text that ends just before `end` (its closing quote at
// end - 1) begins, a doubled quote inside it included; npos when it has no
// opening quote.
std::size_t QuotedStart(const std::string& out, std::size_t end)
{
    const char quote = out[end - 1];
    std::size_t at = end - 1;
    for (;;)
    {
        const std::size_t open = out.rfind(quote, at - 1);
        if (open == std::string::npos || at == 0)
        {
            return std::string::npos;
        }
        // 'it''s' read backwards: a quote just before the opening one was
        // doubled, and the text goes on before it.
        if (open > 0 && out[open - 1] == quote)
        {
            at = open - 1;
            continue;
        }
        return open;
    }
}

// Where the parenthesised group that ends just before `end` opens; npos
// when it does not.
std::size_t GroupStart(const std::string& out, std::size_t end)
{
    int depth = 0;
    for (std::size_t at = end; at > 0; --at)
    {
        const char c = out[at - 1];
        if (c == '\'' || c == '"' || c == '`')
        {
            const std::size_t open = QuotedStart(out, at);
            if (open == std::string::npos)
            {
                return std::string::npos;
            }
            at = open + 1;
            continue;
        }
        depth += (c == ')') ? 1 : (c == '(') ? -1 : 0;
        if (depth == 0)
        {
            return at - 1;
        }
    }
    return std::string::npos;
}

// Where the operand that ends just before `end` starts: a name (parts
// joined by dots, backquoted or not), a call or a parenthesised
// expression, or a string literal; npos when none ends there.
std::size_t OperandStart(const std::string& out, std::size_t end)
{
    std::size_t at = end;
    if (at > 0 && out[at - 1] == '\'')
    {
        return QuotedStart(out, at);
    }
    if (at > 0 && out[at - 1] == ')')
    {
        at = GroupStart(out, at);
        if (at == std::string::npos)
        {
            return at;
        }
    }
    // A name, or the name of the function called; each part may follow a dot.
    for (;;)
    {
        const std::size_t partEnd = at;
        if (at > 0 && (out[at - 1] == '`' || out[at - 1] == '"'))
        {
            at = QuotedStart(out, at);
            if (at == std::string::npos)
            {
                return at;
            }
        }
        else
        {
            while (at > 0 && IsWordChar(out[at - 1]))
            {
                --at;
            }
        }
        if (at == partEnd || at == 0 || out[at - 1] != '.')
        {
            return at == end ? std::string::npos : at;
        }
        --at;
    }
}

// A word after which "+" or "-" is a sign, not an operator.
bool IsClauseWord(std::string_view word)
{
    static const char* const WORDS[] = {"SELECT", "WHERE", "AND",  "OR",     "ON",      "THEN",   "ELSE", "WHEN",
                                        "BY",     "NOT",   "IN",   "IS",     "LIKE",    "BETWEEN", "HAVING", "SET",
                                        "VALUES", "CASE",  "FROM", "RETURN", "DISTINCT"};
    for (const char* clause : WORDS)
    {
        if (IsKeyword(word, clause))
        {
            return true;
        }
    }
    return false;
}

// The operator '+' or '-' that ends the output, binary (an operand before
// it): the operand's start and the sign; nothing otherwise.
struct Addition
{
    std::size_t operandStart;
    int sign;
};

std::optional<Addition> TrailingAddition(const std::string& out)
{
    std::size_t at = out.size();
    while (at > 0 && std::isspace(static_cast<unsigned char>(out[at - 1])))
    {
        --at;
    }
    if (at == 0 || (out[at - 1] != '+' && out[at - 1] != '-'))
    {
        return std::nullopt;
    }
    const int sign = out[at - 1] == '+' ? 1 : -1;
    --at;
    while (at > 0 && std::isspace(static_cast<unsigned char>(out[at - 1])))
    {
        --at;
    }
    const std::size_t start = OperandStart(out, at);
    if (start == std::string::npos || IsClauseWord(std::string_view(out).substr(start, at - start)))
    {
        return std::nullopt;
    }
    return Addition{start, sign};
}

// Replaces the trailing "operand + " of the output by the call adding the
// interval, up to the interval's own text.
void OpenAddition(std::string& out, const Addition& addition)
{
    std::string operand = out.substr(addition.operandStart);
    const std::size_t last = operand.find_last_of("+-");
    operand.erase(last);
    while (!operand.empty() && std::isspace(static_cast<unsigned char>(operand.back())))
    {
        operand.pop_back();
    }
    out.erase(addition.operandStart);
    out += "spark_datetime_add(";
    out += operand;
    out += ", ";
}

std::string CloseAddition(int sign)
{
    return sign < 0 ? ", -1)" : ", 1)";
}

// The upper-case qualifier at `at` (YEAR … SECOND, optionally TO another)
// and where it ends; an empty qualifier when there is none.
std::pair<std::string, std::size_t> QualifierAt(const std::string& sql, std::size_t at)
{
    static const char* const FIELDS[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
    const auto field = [&sql](std::size_t from) -> std::pair<std::string, std::size_t> {
        const std::string_view word = WordAt(sql, from);
        for (const char* name : FIELDS)
        {
            if (IsKeyword(word, name))
            {
                return {name, from + word.size()};
            }
        }
        return {std::string(), from};
    };
    std::pair<std::string, std::size_t> first = field(at);
    if (first.first.empty())
    {
        return first;
    }
    const std::size_t afterBlanks = SkipBlanks(sql, first.second);
    if (IsKeyword(WordAt(sql, afterBlanks), "TO"))
    {
        const std::pair<std::string, std::size_t> second = field(SkipBlanks(sql, afterBlanks + 2));
        if (!second.first.empty())
        {
            return {first.first + " TO " + second.first, second.second};
        }
    }
    return first;
}
} // namespace

namespace {

// An interval of one unit, a number or a text before it (INTERVAL 1 HOUR,
// INTERVAL -2 DAYS, INTERVAL '3' WEEKS): the literal as a quoted text
// (weeks as days), its field, and where the unit ends. Nothing for any
// other text, and for several units, which the server does not read.
struct UnitInterval
{
    std::string literal;
    std::string field;
    std::size_t end;
};

std::size_t PlainNumberEnd(const std::string& sql, std::size_t at);

std::optional<UnitInterval> UnitIntervalAt(const std::string& sql, std::size_t at)
{
    std::string sign;
    if (at < sql.size() && (sql[at] == '-' || sql[at] == '+'))
    {
        sign = sql[at] == '-' ? "-" : "";
        at = SkipBlanks(sql, at + 1);
    }
    std::string value;
    std::size_t valueEnd = std::string::npos;
    if (at < sql.size() && sql[at] == '\'')
    {
        std::string quoted;
        valueEnd = CopyStringLiteral(sql, at, quoted);
        value = quoted.size() >= 2 && quoted.find('\'', 1) == quoted.size() - 1 ? quoted.substr(1, quoted.size() - 2)
                                                                              : std::string();
    }
    else if (at < sql.size() && std::isdigit(static_cast<unsigned char>(sql[at])))
    {
        valueEnd = PlainNumberEnd(sql, at);
        value = valueEnd == std::string::npos ? std::string() : sql.substr(at, valueEnd - at);
    }
    if (value.empty())
    {
        return std::nullopt;
    }
    const std::size_t unitAt = SkipBlanks(sql, valueEnd);
    std::string unit = UpperText(std::string(WordAt(sql, unitAt)));
    const std::size_t unitEnd = unitAt + unit.size();
    unit = unit.size() > 1 && unit.back() == 'S' ? unit.substr(0, unit.size() - 1) : unit;
    static const char* const kUnits[] = {"YEAR", "MONTH", "WEEK", "DAY", "HOUR", "MINUTE", "SECOND"};
    if (std::find(std::begin(kUnits), std::end(kUnits), unit) == std::end(kUnits))
    {
        return std::nullopt;
    }
    // Another value after the unit begins a second unit.
    const std::size_t after = SkipBlanks(sql, unitEnd);
    if (after < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[after])) || sql[after] == '\''))
    {
        return std::nullopt;
    }
    if (unit == "WEEK")
    {
        if (value.find_first_not_of("0123456789") != std::string::npos || value.size() > 15)
        {
            return std::nullopt;
        }
        value = std::to_string(std::stoll(value) * 7);
        unit = "DAY";
    }
    return UnitInterval{"'" + sign + value + "'", unit, unitEnd};
}

// The end of a number literal with an exponent ("7.6E-308") that begins at
// `at`, npos for any other text. SQLite reads such a literal to a double
// that may be one unit off at the smallest magnitudes; the server's reading
// is exact. A zero stays as it is: SQLite keeps the sign of "-0E0" only when
// it reads the literal itself.
std::size_t ExponentLiteralEnd(const std::string& sql, std::size_t at)
{
    const auto digitsFrom = [&sql](std::size_t from) {
        while (from < sql.size() && std::isdigit(static_cast<unsigned char>(sql[from])))
        {
            ++from;
        }
        return from;
    };
    std::size_t end = digitsFrom(at);
    if (end == at)
    {
        return std::string::npos;
    }
    if (end < sql.size() && sql[end] == '.')
    {
        end = digitsFrom(end + 1);
    }
    if (end >= sql.size() || (sql[end] != 'e' && sql[end] != 'E') ||
        sql.find_first_of("123456789", at) >= end)
    {
        return std::string::npos;
    }
    ++end;
    if (end < sql.size() && (sql[end] == '+' || sql[end] == '-'))
    {
        ++end;
    }
    const std::size_t exponentEnd = digitsFrom(end);
    if (exponentEnd == end || (exponentEnd < sql.size() && IsWordChar(sql[exponentEnd])))
    {
        return std::string::npos;
    }
    return exponentEnd;
}

// CAST(x AS target) whose parenthesis opens at `open`, the target one word:
// the operand's text, the target in upper case, and where the cast ends.
struct SimpleCast
{
    std::string operand;
    std::string target;
    std::size_t end;
};

std::optional<SimpleCast> SimpleCastAt(const std::string& sql, std::size_t open)
{
    int depth = 0;
    std::size_t as = std::string::npos;
    for (std::size_t i = open; i < sql.size(); ++i)
    {
        const char c = sql[i];
        if (c == '\'' || c == '`' || c == '"')
        {
            std::string skipped;
            i = (c == '\'' ? CopyStringLiteral(sql, i, skipped) : CopyQuoted(sql, i, skipped)) - 1;
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 1 && IsWordChar(c) && !IsWordChar(sql[i - 1]))
        {
            const std::string_view word = WordAt(sql, i);
            as = IsKeyword(word, "AS") ? i : as;
            i += word.size() - 1;
        }
        if (depth == 0)
        {
            if (as == std::string::npos)
            {
                return std::nullopt;
            }
            const std::size_t typeAt = SkipBlanks(sql, as + 2);
            const std::string_view type = WordAt(sql, typeAt);
            if (type.empty() || SkipBlanks(sql, typeAt + type.size()) != i)
            {
                return std::nullopt;
            }
            return SimpleCast{TrimText(sql.substr(open + 1, as - open - 1)), UpperText(std::string(type)), i + 1};
        }
    }
    return std::nullopt;
}

bool IsFloatingTarget(const std::string& target)
{
    return target == "DOUBLE" || target == "FLOAT" || target == "REAL";
}

// CAST of a literal that Spark reads as NaN or an infinity ('NaN',
// 'Infinity', '-inf', ...) to a floating type: SQLite casts such a text to
// 0. The infinities become a literal SQLite reads as one; NaN, which SQLite
// turns into NULL as a number, stays the text (see spark_double), which a
// DOUBLE column keeps and the row set reads back as NaN (and which equals
// itself, as the server's NaN does). Nothing for any other cast.
std::optional<std::string> SpecialDoubleCast(const SimpleCast& cast)
{
    std::string literal;
    if (!IsFloatingTarget(cast.target) || cast.operand.empty() || cast.operand[0] != '\'' ||
        CopyStringLiteral(cast.operand, 0, literal) != cast.operand.size() || literal[0] != '\'')
    {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t at = 1; at + 1 < literal.size(); ++at)
    {
        text += literal[at];
        at += literal[at] == '\'' ? 1 : 0;
    }
    const std::optional<double> value = SparkDoubleOfText(text);
    if (value && std::isnan(*value))
    {
        return std::string("spark_double('NaN')");
    }
    if (value && std::isinf(*value))
    {
        return std::string(*value < 0 ? "-9e999" : "9e999");
    }
    return std::nullopt;
}

// The function CAST to a text-stored type converts with (a timestamp cast
// to STRING shows its instant in the session's zone, which SQLite's CAST to
// text would not); null for another target.
const char* TimeCastFunction(const std::string& target)
{
    return target == "DATE"                                     ? kCastToDate
           : target == "TIMESTAMP" || target == "TIMESTAMP_LTZ" ? kCastToTimestamp
           : target == "TIMESTAMP_NTZ"                          ? kCastToTimestampNtz
           : target == "STRING"                                 ? kCastToString
                                                                : nullptr;
}

// The type spark_cast_number reads a text as for CAST to the target, its
// synonyms read as the type they stand for; empty for another target.
std::string NumberCastTarget(const std::string& target)
{
    const SparkType type = ParseDeclaredType(target);
    switch (type.id)
    {
    case hive::TTypeId::BOOLEAN_TYPE:
    case hive::TTypeId::TINYINT_TYPE:
    case hive::TTypeId::SMALLINT_TYPE:
    case hive::TTypeId::INT_TYPE:
    case hive::TTypeId::BIGINT_TYPE:
    case hive::TTypeId::FLOAT_TYPE:
    case hive::TTypeId::DOUBLE_TYPE:
        return type.name;
    default:
        return "";
    }
}

// The end of a number literal of digits and at most one point that begins
// at `at`, npos for any other text (a word, an exponent, a qualified name).
std::size_t PlainNumberEnd(const std::string& sql, std::size_t at)
{
    if (at > 0 && sql[at - 1] == '.')
    {
        return std::string::npos;
    }
    std::size_t end = at;
    bool point = false;
    for (; end < sql.size(); ++end)
    {
        if (sql[end] == '.' && !point)
        {
            point = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(sql[end])))
        {
            break;
        }
    }
    if (end == at || (end < sql.size() && (IsWordChar(sql[end]) || sql[end] == '.')))
    {
        return std::string::npos;
    }
    return end;
}

// The text written so far without its trailing blanks.
std::string_view WrittenBefore(const std::string& out, std::size_t end)
{
    while (end > 0 && std::isspace(static_cast<unsigned char>(out[end - 1])))
    {
        --end;
    }
    return std::string_view(out).substr(0, end);
}

// Where a sign just written before a literal begins when it belongs to the
// literal (after an operator, a parenthesis, a comma or a keyword, not
// after an operand); npos when there is none.
std::size_t UnarySignAt(const std::string& out)
{
    const std::string_view written = WrittenBefore(out, out.size());
    if (written.empty() || (written.back() != '-' && written.back() != '+'))
    {
        return std::string::npos;
    }
    const std::string_view before = WrittenBefore(out, written.size() - 1);
    bool unary = before.empty() || std::string_view("(,=<>!*/%+|&").find(before.back()) != std::string_view::npos;
    if (!unary && IsWordChar(before.back()))
    {
        std::size_t start = before.size();
        while (start > 0 && IsWordChar(before[start - 1]))
        {
            --start;
        }
        static const char* const kKeywords[] = {"SELECT", "WHERE", "AND",  "OR",     "NOT", "WHEN", "THEN",
                                                "ELSE",   "HAVING", "ON",  "BETWEEN", "IS",  "LIKE", "IN",
                                                "VALUES", "RETURN", "CASE", "DISTINCT", "ALL", "BY"};
        for (const char* keyword : kKeywords)
        {
            unary = unary || IsKeyword(before.substr(start), keyword);
        }
    }
    // Two minus signs begin a comment, not a negative number.
    if (!unary || (written.back() == '-' && !before.empty() && before.back() == '-'))
    {
        return std::string::npos;
    }
    return written.size() - 1;
}

// Whether a comparison operator stands before the first `written` bytes of
// the text written or after the literal ending at `end`, also across the
// parentheses around the literal.
bool InComparison(const std::string& out, std::size_t written, const std::string& sql, std::size_t end)
{
    std::string_view before = WrittenBefore(out, written);
    std::size_t opened = 0;
    for (; !before.empty() && before.back() == '('; ++opened)
    {
        before = WrittenBefore(out, before.size() - 1);
    }
    // A call's parenthesis opens after a name: the literal is its argument.
    if (opened > 0 && !before.empty() && IsWordChar(before.back()))
    {
        return false;
    }
    std::size_t next = SkipBlanks(sql, end);
    for (; opened > 0 && next < sql.size() && sql[next] == ')'; --opened)
    {
        next = SkipBlanks(sql, next + 1);
    }
    return (!before.empty() && (before.back() == '=' || before.back() == '<' || before.back() == '>')) ||
           (next < sql.size() && std::string_view("=<>!").find(sql[next]) != std::string_view::npos);
}

// A number literal in the form SQLite is to read it. One with more digits
// than a double holds is a DECIMAL to Spark and keeps its text, compared
// through the decimal collation. One compared with another value compares
// as a number: an aggregate, a COALESCE or a derived column of a DECIMAL
// column has no column's affinity, and its text would compare after every
// number; cast to NUMERIC, the literal makes the other side a number too.
// Others stay as written.
std::string NumberLiteral(std::string& out, const std::string& sql, std::size_t at, std::size_t end,
                          const std::string& readAs)
{
    const std::string literal = sql.substr(at, end - at);
    const bool wide = readAs.empty() && NeedsExactDecimal(literal);
    const std::size_t signAt = UnarySignAt(out);
    const bool compared = InComparison(out, signAt == std::string::npos ? out.size() : signAt, sql, end);
    if (!wide && !compared)
    {
        return readAs.empty() ? literal : readAs;
    }
    std::string sign;
    if (signAt != std::string::npos)
    {
        sign = out.substr(signAt, 1);
        out.resize(signAt);
    }
    if (wide)
    {
        return std::string(kDecimalLiteral) + "('" + sign + literal + "' COLLATE " + kDecimalCollation + ")";
    }
    return "CAST(" + sign + (readAs.empty() ? literal : readAs) + " AS NUMERIC)";
}
} // namespace

namespace {

// Where the left operand of a multiplicative operator that ends the output
// begins: the operands joined by *, / and % before it, which bind as
// tightly and from the left; npos when no operand ends there.
std::size_t MultiplicativeChainStart(const std::string& out)
{
    const std::size_t end = WrittenBefore(out, out.size()).size();
    std::size_t start = OperandStart(out, end);
    if (start == std::string::npos || IsClauseWord(std::string_view(out).substr(start, end - start)))
    {
        return std::string::npos;
    }
    for (;;)
    {
        const std::string_view before = WrittenBefore(out, start);
        const bool commentEnd = before.size() > 1 && before.substr(before.size() - 2) == "*/";
        if (before.empty() || commentEnd || std::string_view("*/%").find(before.back()) == std::string_view::npos)
        {
            return start;
        }
        const std::size_t operandEnd = WrittenBefore(out, before.size() - 1).size();
        const std::size_t previous = OperandStart(out, operandEnd);
        if (previous == std::string::npos ||
            IsClauseWord(std::string_view(out).substr(previous, operandEnd - previous)))
        {
            return start;
        }
        start = previous;
    }
}

// Where the parenthesised text that opens at `open` ends, after its closing
// parenthesis; npos when it does not close.
std::size_t AfterGroup(const std::string& sql, std::size_t open)
{
    int depth = 0;
    for (std::size_t at = open; at < sql.size();)
    {
        std::string skipped;
        if (sql[at] == '\'' || sql[at] == '`' || sql[at] == '"')
        {
            at = sql[at] == '\'' ? CopyStringLiteral(sql, at, skipped) : CopyQuoted(sql, at, skipped);
            continue;
        }
        depth += sql[at] == '(' ? 1 : sql[at] == ')' ? -1 : 0;
        ++at;
        if (depth == 0)
        {
            return at;
        }
    }
    return std::string::npos;
}

// Where the operand that begins at `at` ends, the one a multiplicative
// operator takes on its right: signs, then a string literal, a number, a
// parenthesised expression, or a name (parts joined by dots, backquoted or
// not) with a call's arguments; npos when none begins there.
std::size_t OperandEnd(const std::string& sql, std::size_t at)
{
    at = SkipBlanks(sql, at);
    while (at < sql.size() && (sql[at] == '-' || sql[at] == '+' || sql[at] == '~'))
    {
        at = SkipBlanks(sql, at + 1);
    }
    if (at >= sql.size())
    {
        return std::string::npos;
    }
    if (sql[at] == '\'')
    {
        std::string skipped;
        return CopyStringLiteral(sql, at, skipped);
    }
    for (const std::size_t number : {ExponentLiteralEnd(sql, at), PlainNumberEnd(sql, at)})
    {
        if (number != std::string::npos)
        {
            return number;
        }
    }
    std::size_t end = at;
    if (sql[at] != '(')
    {
        for (;;)
        {
            const std::size_t part = end;
            if (end < sql.size() && (sql[end] == '`' || sql[end] == '"'))
            {
                std::string skipped;
                end = CopyQuoted(sql, end, skipped);
            }
            while (end == part && end < sql.size() && IsWordChar(sql[end]))
            {
                end += WordAt(sql, end).size();
            }
            if (end == part)
            {
                return std::string::npos;
            }
            if (end < sql.size() && sql[end] == '.')
            {
                ++end;
                continue;
            }
            break;
        }
        const std::size_t open = SkipBlanks(sql, end);
        if (open >= sql.size() || sql[open] != '(')
        {
            return end;
        }
        end = open;
    }
    return AfterGroup(sql, end);
}

// Spark's functions of the statement's instant take no argument: a call
// with any is refused before it runs, in Spark's words, with the function's
// name (not the server's own function that stands for it).
void RefuseArgumentsOfInstantCall(const std::string& sql, std::string_view word, std::size_t open)
{
    static const char* const kNames[] = {"CURRENT_TIMESTAMP", "NOW", "CURRENT_DATE", "CURDATE"};
    const bool instant =
        std::any_of(std::begin(kNames), std::end(kNames), [word](const char* name) { return IsKeyword(word, name); });
    const std::size_t end = instant ? AfterGroup(sql, open) : std::string::npos;
    if (end == std::string::npos || TrimText(sql.substr(open + 1, end - open - 2)).empty())
    {
        return;
    }
    int arguments = 1;
    int depth = 0;
    for (std::size_t at = open + 1; at + 1 < end;)
    {
        std::string skipped;
        if (sql[at] == '\'' || sql[at] == '`' || sql[at] == '"')
        {
            at = sql[at] == '\'' ? CopyStringLiteral(sql, at, skipped) : CopyQuoted(sql, at, skipped);
            continue;
        }
        depth += sql[at] == '(' ? 1 : sql[at] == ')' ? -1 : 0;
        arguments += depth == 0 && sql[at] == ',' ? 1 : 0;
        ++at;
    }
    std::string name(word);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    throw SqlError("[WRONG_NUM_ARGS.WITHOUT_SUGGESTION] The `" + name +
                       "` requires 0 parameters but the actual number is " + std::to_string(arguments) +
                       ". Please, refer to 'https://spark.apache.org/docs/latest/sql-ref-functions.html' for a fix.",
                   SQLITE_ERROR);
}

} // namespace

namespace {

// Whether a text is a number literal as the shim casts it: a sign, then
// digits with at most one point or spark_double('text').
bool IsCastLiteral(std::string_view text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    {
        text.remove_prefix(1);
    }
    const std::string_view exact = "spark_double('";
    if (text.substr(0, exact.size()) == exact)
    {
        return text.size() > exact.size() + 1 && text.substr(text.size() - 2) == "')" &&
               text.find_first_of("'()", exact.size()) == text.size() - 2;
    }
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

} // namespace

std::string WithWrittenNumbers(const std::string& name)
{
    const std::string decimalOpen = std::string(kDecimalLiteral) + "('";
    const std::string decimalClose = std::string("' COLLATE ") + kDecimalCollation + ")";
    const std::string castOpen = "CAST(";
    const std::string castClose = " AS NUMERIC)";
    std::string written;
    for (std::size_t at = 0; at < name.size();)
    {
        const bool decimal = name.compare(at, decimalOpen.size(), decimalOpen) == 0;
        const bool cast = !decimal && name.compare(at, castOpen.size(), castOpen) == 0;
        const std::size_t from = at + (decimal ? decimalOpen.size() : castOpen.size());
        const std::size_t close = decimal ? name.find(decimalClose, from) : cast ? name.find(castClose, from) : 0;
        const bool literal = (decimal && close != std::string::npos && name.find('\'', from) == close) ||
                             (cast && close != std::string::npos &&
                              IsCastLiteral(std::string_view(name).substr(from, close - from)));
        if (literal)
        {
            written += name.substr(from, close - from);
            at = close + (decimal ? decimalClose.size() : castClose.size());
            continue;
        }
        written += name[at++];
    }
    return written;
}

namespace {

// Where the subscript that opens at `open` closes, quotes and nested
// brackets passed over; nothing when it does not.
std::optional<std::size_t> SubscriptEnd(const std::string& sql, std::size_t open)
{
    int depth = 0;
    for (std::size_t at = open; at < sql.size(); ++at)
    {
        const char c = sql[at];
        if (c == '\'' || c == '`' || c == '"')
        {
            std::string skipped;
            at = (c == '\'' ? CopyStringLiteral(sql, at, skipped) : CopyQuoted(sql, at, skipped)) - 1;
            continue;
        }
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (depth == 0)
        {
            return at;
        }
    }
    return std::nullopt;
}

// The call that replaces "left OPERATOR right" (RLIKE, REGEXP or ILIKE),
// the left operand taken off the text written so far, "NOT" before the
// operator kept before the call; nothing when either operand is missing.
std::optional<std::string> MatchOperatorCall(std::string& out, const std::string& sql, std::string_view word,
                                             std::size_t end, Division division)
{
    std::size_t leftEnd = WrittenBefore(out, out.size()).size();
    std::size_t leftStart = OperandStart(out, leftEnd);
    const bool negated = leftStart != std::string::npos &&
                         IsKeyword(std::string_view(out).substr(leftStart, leftEnd - leftStart), "NOT");
    if (negated)
    {
        leftEnd = WrittenBefore(out, leftStart).size();
        leftStart = OperandStart(out, leftEnd);
    }
    const std::size_t rightEnd = OperandEnd(sql, end);
    if (leftStart == std::string::npos || rightEnd == std::string::npos ||
        IsClauseWord(std::string_view(out).substr(leftStart, leftEnd - leftStart)))
    {
        return std::nullopt;
    }
    const std::string left = out.substr(leftStart, leftEnd - leftStart);
    out.erase(leftStart);
    const char* function = IsKeyword(word, "ILIKE") ? kCaseBlindLike : kRegexMatch;
    return std::string(negated ? "NOT " : "") + function + "(" + left + ", " +
           ToSqliteStatement(TrimText(sql.substr(end, rightEnd - end)), division) + ")";
}

} // namespace

std::string ToSqliteStatement(const std::string& sql, Division division)
{
    std::string out;
    out.reserve(sql.size() + sql.size() / 8);
    Preceding previous = Preceding::Nothing;
    // Parentheses open outside quotes, and the depths at which a rewritten
    // addition closes once its interval's own parenthesis has closed.
    int depth = 0;
    std::vector<std::pair<int, int>> closings; // depth, sign
    // The depths outside the overlay(... placing ...) calls open now.
    std::vector<int> overlays;
    for (std::size_t i = 0; i < sql.size();)
    {
        const char c = sql[i];
        if (c == '\'')
        {
            i = CopyStringLiteral(sql, i, out);
            previous = Preceding::Nothing;
            continue;
        }
        if (c == '`' || c == '"')
        {
            i = CopyQuoted(sql, i, out);
            previous = Preceding::Nothing;
            continue;
        }
        // a[i] and m[key]: Spark's subscripts, which SQLite would read as a
        // bracketed name; only right after an operand.
        if (c == '[' && division == Division::Spark && i > 0 &&
            (IsWordChar(sql[i - 1]) || sql[i - 1] == ')' || sql[i - 1] == '`' || sql[i - 1] == ']'))
        {
            if (const std::optional<std::size_t> close = SubscriptEnd(sql, i))
            {
                const std::size_t start = OperandStart(out, out.size());
                if (start != std::string::npos)
                {
                    const std::string operand = out.substr(start);
                    out.erase(start);
                    out += std::string(kElementAt) + "(" + operand + ", " +
                           ToSqliteStatement(TrimText(sql.substr(i + 1, *close - i - 1)), division) + ")";
                    i = *close + 1;
                    previous = Preceding::Nothing;
                    continue;
                }
            }
        }
        if (!IsWordChar(c) || (i > 0 && IsWordChar(sql[i - 1])))
        {
            // The server's "/" divides as a double, also for integers.
            if (division == Division::Spark && c == '/' && (i + 1 >= sql.size() || sql[i + 1] != '*') &&
                (i == 0 || sql[i - 1] != '*'))
            {
                out += " * 1.0 ";
            }
            // SQLite would end the statement at a NUL: outside a literal it
            // is no token of Spark's either, and SQLite refuses this one.
            out += c == '\0' ? std::string("\\0") : std::string(1, c);
            depth += (c == '(') ? 1 : (c == ')') ? -1 : 0;
            if (c == ')' && !closings.empty() && closings.back().first == depth)
            {
                out += CloseAddition(closings.back().second);
                closings.pop_back();
            }
            if (c == ')' && !overlays.empty() && overlays.back() == depth)
            {
                overlays.pop_back();
            }
            if (!std::isspace(static_cast<unsigned char>(c)))
            {
                previous = Preceding::Nothing;
            }
            ++i;
            continue;
        }
        // A number with an exponent: read exactly (see spark_double).
        if (const std::size_t literalEnd = ExponentLiteralEnd(sql, i); literalEnd != std::string::npos)
        {
            const std::string readAs = "spark_double('" + sql.substr(i, literalEnd - i) + "')";
            const std::string form = division == Division::Spark ? NumberLiteral(out, sql, i, literalEnd, readAs) : readAs;
            out += form;
            i = literalEnd;
            previous = Preceding::Nothing;
            continue;
        }
        if (const std::size_t literalEnd = PlainNumberEnd(sql, i);
            literalEnd != std::string::npos && division == Division::Spark)
        {
            const std::string form = NumberLiteral(out, sql, i, literalEnd, "");
            out += form;
            i = literalEnd;
            previous = Preceding::Nothing;
            continue;
        }
        const std::string_view word = WordAt(sql, i);
        const std::size_t end = i + word.size();
        const std::size_t next = SkipBlanks(sql, end);
        const char following = next < sql.size() ? sql[next] : '\0';
        // x DIV y, Spark's integral division, which SQLite lacks: a call on
        // the operands the operator binds.
        if (IsKeyword(word, "DIV") && division == Division::Spark)
        {
            const std::size_t leftStart = MultiplicativeChainStart(out);
            const std::size_t rightEnd = leftStart == std::string::npos ? leftStart : OperandEnd(sql, end);
            if (rightEnd != std::string::npos)
            {
                const std::string left(WrittenBefore(out, out.size()).substr(leftStart));
                out.erase(leftStart);
                out += std::string(kIntegralDivide) + "(" + left + ", " +
                       ToSqliteStatement(TrimText(sql.substr(end, rightEnd - end)), division) + ")";
                i = rightEnd;
                previous = Preceding::Nothing;
                continue;
            }
        }
        // DATE '...' and TIMESTAMP '...': the text is what is stored, handed
        // through a call that tells the result's type.
        if ((IsKeyword(word, "DATE") || IsKeyword(word, "TIMESTAMP")) && following == '\'' && previous != Preceding::As)
        {
            out += std::string(IsKeyword(word, "DATE") ? kDateLiteral : kTimestampLiteral) + "(";
            i = CopyStringLiteral(sql, next, out);
            out += ')';
            previous = Preceding::Nothing;
            continue;
        }
        // current_timestamp() and current_date(): SQLite has only the
        // keywords, in UTC and without the fraction; the server's are of the
        // session's zone and the statement's instant.
        if (following == '(')
        {
            RefuseArgumentsOfInstantCall(sql, word, next);
        }
        if ((IsKeyword(word, "CURRENT_TIMESTAMP") || IsKeyword(word, "CURRENT_DATE")) && following == '(')
        {
            out += IsKeyword(word, "CURRENT_DATE") ? kCurrentDate : kCurrentTimestamp;
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        // The bare keywords are the same calls to Spark; SQLite's own are
        // UTC text.
        if ((IsKeyword(word, "CURRENT_TIMESTAMP") || IsKeyword(word, "CURRENT_DATE")) && previous != Preceding::As &&
            division == Division::Spark)
        {
            out += std::string(IsKeyword(word, "CURRENT_DATE") ? kCurrentDate : kCurrentTimestamp) + "()";
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        // x RLIKE pattern, x REGEXP pattern and x ILIKE pattern: calls on
        // the operands beside the operator, typed BOOLEAN as Spark's are.
        if ((IsKeyword(word, "RLIKE") || IsKeyword(word, "REGEXP") || IsKeyword(word, "ILIKE")) &&
            division == Division::Spark)
        {
            if (std::optional<std::string> call = MatchOperatorCall(out, sql, word, end, division))
            {
                out += *call;
                i = OperandEnd(sql, end);
                previous = Preceding::Nothing;
                continue;
            }
        }
        // overlay(a PLACING b FROM p [FOR n]): a call with the words as
        // commas between its arguments.
        if (IsKeyword(word, "OVERLAY") && following == '(')
        {
            out += kOverlay;
            overlays.push_back(depth);
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        if (!overlays.empty() && overlays.back() + 1 == depth &&
            (IsKeyword(word, "PLACING") || IsKeyword(word, "FROM") || IsKeyword(word, "FOR")))
        {
            out += ',';
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        // CAST(x AS DATE), AS TIMESTAMP, AS STRING: converted as the server
        // converts, which SQLite's CAST to text would not; CAST of NaN and
        // the infinities to a floating type: the forms SQLite reads as such.
        if (IsKeyword(word, "CAST") && following == '(')
        {
            const std::optional<SimpleCast> cast = SimpleCastAt(sql, next);
            const std::optional<std::string> special = cast ? SpecialDoubleCast(*cast) : std::nullopt;
            const char* timeFunction = cast ? TimeCastFunction(cast->target) : nullptr;
            // Text to a number reads as Spark reads it; SQLite's own CAST
            // then converts a number. Kept SQLite's for SQLite's corpus.
            const std::string numberTarget =
                cast && division == Division::Spark ? NumberCastTarget(cast->target) : std::string();
            // DECIMAL, DEC and NUMERIC without digits are DECIMAL(10,0),
            // exact and so named.
            if (cast && division == Division::Spark &&
                (cast->target == "DECIMAL" || cast->target == "DEC" || cast->target == "NUMERIC"))
            {
                out += "CAST(" + ToSqliteStatement(cast->operand, division) + " AS DECIMAL(10,0))";
                i = cast->end;
                previous = Preceding::Nothing;
                continue;
            }
            if (special || timeFunction || !numberTarget.empty())
            {
                const std::string operand = ToSqliteStatement(cast->operand, division);
                out += special        ? *special
                       : timeFunction ? std::string(timeFunction) + "(" + operand + ")"
                                      : std::string("CAST(") + kCastToNumber + "(" + operand + ", '" + numberTarget +
                                            "') AS " + cast->target + ")";
                i = cast->end;
                previous = Preceding::Nothing;
                continue;
            }
        }
        // typeof(x): Spark's names of its types (SQLite's typeof names its
        // storage classes), through a call the server types.
        if (IsKeyword(word, "TYPEOF") && following == '(' && division == Division::Spark)
        {
            out += kTypeOf;
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        // EXTRACT(field FROM x): a call with the field's name as text.
        if (IsKeyword(word, "EXTRACT") && following == '(')
        {
            const std::size_t fieldAt = SkipBlanks(sql, next + 1);
            const std::string_view field = WordAt(sql, fieldAt);
            const std::size_t fromAt = SkipBlanks(sql, fieldAt + field.size());
            if (!field.empty() && IsKeyword(WordAt(sql, fromAt), "FROM"))
            {
                std::string upper(field);
                for (char& letter : upper)
                {
                    letter = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - ('a' - 'A')) : letter;
                }
                out += "spark_extract('" + upper + "', ";
                ++depth;
                i = SkipBlanks(sql, fromAt + 4);
                previous = Preceding::Nothing;
                continue;
            }
        }
        // x + make_interval(...), x - make_interval(...): the server adds an
        // interval to a date or timestamp, which SQLite's "+" cannot.
        if (IsKeyword(word, "MAKE_INTERVAL") && following == '(')
        {
            if (const std::optional<Addition> addition = TrailingAddition(out))
            {
                OpenAddition(out, *addition);
                closings.emplace_back(depth, addition->sign);
            }
            out += word;
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        // INTERVAL 'text' qualifier, and a number or text with one unit
        // (INTERVAL 1 HOUR, INTERVAL '2' DAYS), which is the same literal:
        // the typed literal as a call, and added as above when it follows
        // "x +" or "x -".
        if (IsKeyword(word, "INTERVAL"))
        {
            std::string literal;
            std::pair<std::string, std::size_t> qualifier;
            if (following == '\'')
            {
                const std::size_t afterLiteral = CopyStringLiteral(sql, next, literal);
                qualifier = QualifierAt(sql, SkipBlanks(sql, afterLiteral));
            }
            if (qualifier.first.empty() && division == Division::Spark)
            {
                if (const std::optional<UnitInterval> unit = UnitIntervalAt(sql, next))
                {
                    literal = unit->literal;
                    qualifier = {unit->field, unit->end};
                }
            }
            if (!qualifier.first.empty())
            {
                const std::optional<Addition> addition = TrailingAddition(out);
                if (addition)
                {
                    OpenAddition(out, *addition);
                }
                // As an addition's operand it keeps its qualifier, which
                // tells a date whether it becomes a timestamp.
                out += (addition ? "spark_interval_operand(" : "spark_interval(") + literal + ", '" +
                       qualifier.first + "')";
                if (addition)
                {
                    out += CloseAddition(addition->sign);
                }
                i = qualifier.second;
                previous = Preceding::Nothing;
                continue;
            }
        }
        // Words SQLite reads as keywords where Spark reads names go quoted:
        // LEFT(a, n) and RIGHT(a, n), which SQLite takes for joins, and the
        // qualifier of default.t.
        const bool isFunctionKeyword = (IsKeyword(word, "LEFT") || IsKeyword(word, "RIGHT")) && following == '(';
        if (isFunctionKeyword || (IsKeyword(word, "DEFAULT") && following == '.'))
        {
            out += '`';
            out += word;
            out += '`';
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        // INSERT INTO TABLE t: the word TABLE goes.
        if (previous == Preceding::Into && IsKeyword(word, "TABLE"))
        {
            i = next;
            previous = Preceding::Nothing;
            continue;
        }
        // CAST(x AS STRING), AS DATE, AS TIMESTAMP: stored as text.
        if (previous == Preceding::As && IsTextStoredType(word) && following == ')')
        {
            out += "TEXT";
            i = end;
            previous = Preceding::Nothing;
            continue;
        }
        out += word;
        previous = PrecedingOf(word);
        i = end;
    }
    return out;
}

namespace {

// The end of the word of the text that begins at in_at, compared ignoring
// case; npos when the text has another word there.
std::size_t AfterWord(const std::string& sql, std::size_t at, const char* word)
{
    std::size_t end = at;
    for (const char* w = word; *w; ++w, ++end)
    {
        if (end >= sql.size() || std::toupper(static_cast<unsigned char>(sql[end])) != *w)
        {
            return std::string::npos;
        }
    }
    return (end < sql.size() && IsWordChar(sql[end])) ? std::string::npos : end;
}

// The end of the name at in_at: backquoted (doubled backquotes inside) or a
// bare word; in_at itself when there is none.
std::size_t AfterName(const std::string& sql, std::size_t at)
{
    if (at < sql.size() && sql[at] == '`')
    {
        for (std::size_t end = at + 1; end < sql.size(); ++end)
        {
            if (sql[end] == '`' && (end + 1 >= sql.size() || sql[end + 1] != '`'))
            {
                return end + 1;
            }
            end += (sql[end] == '`') ? 1 : 0;
        }
        return at;
    }
    std::size_t end = at;
    while (end < sql.size() && IsWordChar(sql[end]))
    {
        ++end;
    }
    return end;
}

} // namespace

std::string WithoutOwnCatalog(const std::string& sql, const std::string& catalog)
{
    const std::string quoted = "`" + UpperText(catalog) + "`.";
    std::string out;
    out.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size();)
    {
        if (sql[i] == '\'')
        {
            const std::size_t end = sql.find('\'', i + 1);
            const std::size_t stop = (end == std::string::npos) ? sql.size() : end + 1;
            out.append(sql, i, stop - i);
            i = stop;
            continue;
        }
        if (sql[i] == '`' && UpperText(sql.substr(i, quoted.size())) == quoted)
        {
            i += quoted.size();
            continue;
        }
        out += sql[i++];
    }
    return out;
}

std::string QualifyCreateTableAsSelect(const std::string& sql, const std::string& schema)
{
    std::size_t at = AfterWord(sql, SkipBlanks(sql, 0), "CREATE");
    at = (at == std::string::npos) ? at : AfterWord(sql, SkipBlanks(sql, at), "TABLE");
    if (at == std::string::npos)
    {
        return sql;
    }
    const std::size_t name = SkipBlanks(sql, at);
    const std::size_t nameEnd = AfterName(sql, name);
    const std::size_t next = SkipBlanks(sql, nameEnd);
    if (nameEnd == name || (next < sql.size() && sql[next] == '.') ||
        AfterWord(sql, next, "AS") == std::string::npos)
    {
        return sql;
    }
    std::string quoted;
    for (const char c : schema)
    {
        quoted += (c == '`') ? "``" : std::string(1, c);
    }
    return sql.substr(0, name) + "`" + quoted + "`." + sql.substr(name);
}

namespace {

// A name as Spark compares schema names: out of its backquotes, in lower
// case.
std::string PlainName(const std::string& sql, std::size_t at, std::size_t end)
{
    std::string name = sql.substr(at, end - at);
    if (name.size() >= 2 && name.front() == '`')
    {
        name = name.substr(1, name.size() - 2);
        for (std::size_t doubled = name.find("``"); doubled != std::string::npos; doubled = name.find("``", doubled + 1))
        {
            name.erase(doubled, 1);
        }
    }
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// Where a Spark string literal opening at `at` ends, its backslash escapes
// passed over.
std::size_t AfterSparkLiteral(const std::string& sql, std::size_t at)
{
    for (std::size_t end = at + 1; end < sql.size(); ++end)
    {
        if (sql[end] == '\\')
        {
            ++end;
        }
        else if (sql[end] == sql[at])
        {
            return end + 1;
        }
    }
    return sql.size();
}

// The text with each name qualified by the schema (`schema`.t, schema.t.c)
// written without that qualifier; literals are kept.
std::string WithoutSchemaQualifier(const std::string& sql, const std::string& schema)
{
    std::string out;
    out.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size();)
    {
        if (sql[i] == '\'' || sql[i] == '"')
        {
            const std::size_t end = AfterSparkLiteral(sql, i);
            out.append(sql, i, end - i);
            i = end;
            continue;
        }
        const std::size_t end = AfterName(sql, i);
        if (end == i)
        {
            out += sql[i++];
            continue;
        }
        const bool startsName = i == 0 || (sql[i - 1] != '.' && !IsWordChar(sql[i - 1]));
        const std::size_t dot = SkipBlanks(sql, end);
        if (startsName && dot < sql.size() && sql[dot] == '.' && PlainName(sql, i, end) == schema)
        {
            i = SkipBlanks(sql, dot + 1);
            continue;
        }
        out.append(sql, i, end - i);
        i = end;
    }
    return out;
}

} // namespace

std::string KeepViewWithinItsSchema(const std::string& sql, const std::string& currentSchema)
{
    std::size_t at = AfterWord(sql, SkipBlanks(sql, 0), "CREATE");
    at = (at == std::string::npos) ? at : AfterWord(sql, SkipBlanks(sql, at), "VIEW");
    if (at == std::string::npos)
    {
        return sql;
    }
    std::size_t name = SkipBlanks(sql, at);
    const std::size_t afterIf = AfterWord(sql, name, "IF");
    if (afterIf != std::string::npos)
    {
        const std::size_t afterNot = AfterWord(sql, SkipBlanks(sql, afterIf), "NOT");
        const std::size_t afterExists =
            afterNot == std::string::npos ? afterNot : AfterWord(sql, SkipBlanks(sql, afterNot), "EXISTS");
        if (afterExists == std::string::npos)
        {
            return sql;
        }
        name = SkipBlanks(sql, afterExists);
    }
    const std::size_t nameEnd = AfterName(sql, name);
    if (nameEnd == name)
    {
        return sql;
    }
    std::string schema = currentSchema;
    std::transform(schema.begin(), schema.end(), schema.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t bodyAt = nameEnd;
    const std::size_t dot = SkipBlanks(sql, nameEnd);
    if (dot < sql.size() && sql[dot] == '.')
    {
        const std::size_t own = SkipBlanks(sql, dot + 1);
        schema = PlainName(sql, name, nameEnd);
        bodyAt = AfterName(sql, own);
    }
    return sql.substr(0, bodyAt) + WithoutSchemaQualifier(sql.substr(bodyAt), schema);
}

} // namespace FerrowTestServer
