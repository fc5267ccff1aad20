#include "AggregateTypes.h"

#include "DecimalArithmetic.h"
#include "SparkCasts.h"
#include "SparkCollections.h"
#include "SparkDecimal.h"
#include "SparkFormatFunctions.h"
#include "SparkFunctions.h"
#include "SparkTime.h"
#include "SparkTypes.h"
#include "TextUtilities.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace FerrowTestServer {

namespace {

using Id = hive::TTypeId;

constexpr int kMaxPrecision = 38;
// Spark widens a SUM of DECIMAL(p,s) to DECIMAL(p+10,s) and an AVG to
// DECIMAL(p+4,s+4).
constexpr int kSumExtraDigits = 10;
constexpr int kAverageExtraDigits = 4;

// The statement's text read outside quotes: each top-level character, or
// the start of each top-level word, is handed to the visitor with its
// position, which stops the walk by answering false.
template <typename Visitor>
void WalkTopLevel(std::string_view text, Visitor&& visit)
{
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (IsQuote(c))
        {
            const std::size_t end = text.find(CloserOf(c), i + 1);
            i = end == std::string_view::npos ? text.size() : end;
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0 && !visit(i))
        {
            return;
        }
    }
}

// Where the parenthesised group that opens the text closes; npos when it
// does not.
std::size_t CloseOfLeadingGroup(std::string_view text)
{
    std::size_t close = std::string_view::npos;
    WalkTopLevel(text, [&](std::size_t i) {
        if (text[i] == ')')
        {
            close = i;
            return false;
        }
        return true;
    });
    return close;
}

bool IsWordAt(std::string_view text, std::size_t at, std::string_view upperWord)
{
    if (at + upperWord.size() > text.size() || (at > 0 && IsWordChar(text[at - 1])) ||
        (at + upperWord.size() < text.size() && IsWordChar(text[at + upperWord.size()])))
    {
        return false;
    }
    for (std::size_t k = 0; k < upperWord.size(); ++k)
    {
        if (std::toupper(static_cast<unsigned char>(text[at + k])) != upperWord[k])
        {
            return false;
        }
    }
    return true;
}

// A plain SELECT taken apart: its select list's items and its FROM clause.
struct PlainSelect
{
    std::vector<std::string> items;
    std::string from;
};

std::optional<PlainSelect> SplitPlainSelect(std::string_view sql)
{
    const std::size_t select = sql.find_first_not_of(" \t\r\n\f\v(");
    if (select == std::string_view::npos || !IsWordAt(sql, select, "SELECT"))
    {
        return std::nullopt;
    }
    std::size_t from = std::string_view::npos;
    bool compound = false;
    std::vector<std::size_t> commas;
    WalkTopLevel(sql, [&](std::size_t i) {
        if (i <= select)
        {
            return true;
        }
        if (IsWordAt(sql, i, "UNION") || IsWordAt(sql, i, "INTERSECT") || IsWordAt(sql, i, "EXCEPT"))
        {
            compound = true;
            return false;
        }
        if (from == std::string_view::npos && IsWordAt(sql, i, "FROM"))
        {
            from = i;
        }
        if (from == std::string_view::npos && sql[i] == ',')
        {
            commas.push_back(i);
        }
        return true;
    });
    if (compound)
    {
        return std::nullopt;
    }
    from = std::min(from, sql.size());
    PlainSelect plain;
    std::size_t start = select + 6;
    commas.push_back(from);
    for (const std::size_t end : commas)
    {
        plain.items.push_back(TrimText(std::string(sql.substr(start, end - start))));
        start = end + 1;
    }
    for (const char* quantifier : {"DISTINCT", "ALL"})
    {
        if (IsWordAt(plain.items.front(), 0, quantifier))
        {
            plain.items.front() = TrimText(plain.items.front().substr(std::string_view(quantifier).size()));
        }
    }
    // Only the FROM clause: the rest may name the select list's aliases,
    // which the probe of one argument does not have.
    std::size_t fromEnd = sql.size();
    WalkTopLevel(sql, [&](std::size_t i) {
        for (const char* clause : {"WHERE", "GROUP", "HAVING", "WINDOW", "ORDER", "LIMIT"})
        {
            if (i > from && IsWordAt(sql, i, clause))
            {
                fromEnd = i;
                return false;
            }
        }
        return true;
    });
    plain.from = std::string(sql.substr(from, fromEnd - from));
    return plain;
}

// An item of the form NAME(argument) [[AS] alias].
struct Call
{
    std::string name;
    std::string argument;
};

std::optional<Call> CallOf(const std::string& item)
{
    std::size_t nameEnd = 0;
    while (nameEnd < item.size() && IsWordChar(item[nameEnd]))
    {
        ++nameEnd;
    }
    const std::size_t open = item.find_first_not_of(" \t\r\n", nameEnd);
    if (nameEnd == 0 || open == std::string::npos || item[open] != '(')
    {
        return std::nullopt;
    }
    const std::string_view rest = std::string_view(item).substr(open);
    const std::size_t close = CloseOfLeadingGroup(rest);
    if (close == std::string_view::npos)
    {
        return std::nullopt;
    }
    // What follows the call can only be its alias.
    std::string alias = TrimText(std::string(rest.substr(close + 1)));
    if (IsWordAt(alias, 0, "AS"))
    {
        alias = TrimText(alias.substr(2));
    }
    const bool plainAlias = std::all_of(alias.begin(), alias.end(), IsWordChar);
    const bool quotedAlias = alias.size() >= 2 && (alias[0] == '`' || alias[0] == '"' || alias[0] == '[') &&
                             alias.back() == CloserOf(alias[0]);
    if (!plainAlias && !quotedAlias)
    {
        return std::nullopt;
    }
    std::string argument = TrimText(std::string(rest.substr(1, close - 1)));
    if (IsWordAt(argument, 0, "DISTINCT"))
    {
        argument = TrimText(argument.substr(8));
    }
    return Call{UpperText(item.substr(0, nameEnd)), argument};
}

// Calls whose type does not depend on their argument: COUNT, x DIV y, the
// server's own functions for CAST to DATE, TIMESTAMP and STRING, and the
// date of the statement's instant.
const char* TypeOfCall(const std::string& upperName)
{
    if (upperName == "COUNT" || upperName == UpperText(kIntegralDivide) || upperName == "DIV")
    {
        return "BIGINT";
    }
    if (upperName == UpperText(kCastToString))
    {
        return "STRING";
    }
    if (upperName == UpperText(kCastToDate) || upperName == UpperText(kCurrentDate) || upperName == "CURDATE")
    {
        return "DATE";
    }
    if (upperName == UpperText(kCastToTimestamp))
    {
        return "TIMESTAMP";
    }
    // Spark's functions of a type of their own, whatever their arguments.
    struct Typed
    {
        const char* name;
        const char* type;
    };
    static const Typed kTyped[] = {
        {"SIZE", "INT"},        {"CARDINALITY", "INT"},     {"WEEKOFYEAR", "INT"},     {"LPAD", "STRING"},
        {"INITCAP", "STRING"},  {"CHR", "STRING"},          {"CHAR", "STRING"},        {"SUBSTRING", "STRING"},
        {"SUBSTR", "STRING"},   {"SPLIT", "ARRAY<STRING>"}, {"DATE_ADD", "DATE"},      {"ADD_MONTHS", "DATE"},
        {"LAST_DAY", "DATE"},   {"TRUNC", "DATE"},          {"DATE_TRUNC", "TIMESTAMP"}, {"SQRT", "DOUBLE"},
        {"SPARK_RLIKE", "BOOLEAN"}, {"REGEXP_LIKE", "BOOLEAN"}, {"SPARK_ILIKE", "BOOLEAN"},
        {"SPARK_CAST_TIMESTAMP_NTZ", "TIMESTAMP_NTZ"},
        {"DATE_SUB", "DATE"},   {"TO_DATE", "DATE"},        {"NEXT_DAY", "DATE"},      {"MAKE_DATE", "DATE"},
        {"TO_TIMESTAMP", "TIMESTAMP"}, {"RPAD", "STRING"},  {"TRANSLATE", "STRING"},   {"CONCAT_WS", "STRING"},
        {"REGEXP_REPLACE", "STRING"}, {"REGEXP_EXTRACT", "STRING"}, {"SUBSTRING_INDEX", "STRING"},
        {"WEEKDAY", "INT"},     {"MAKE_TIMESTAMP", "TIMESTAMP"}, {"FORMAT_NUMBER", "STRING"},
        {"SPLIT_PART", "STRING"}, {"BTRIM", "STRING"},      {"FROM_UNIXTIME", "STRING"},
    };
    for (const Typed& typed : kTyped)
    {
        if (upperName == typed.name)
        {
            return typed.type;
        }
    }
    return nullptr;
}

// The type of a typed interval literal, rewritten as spark_interval('text',
// 'QUALIFIER'): the interval type of its qualifier, as Spark types it.
std::string IntervalLiteralType(const std::string& arguments)
{
    const std::size_t close = arguments.find_last_not_of(" \t\r\n");
    if (close == std::string::npos || arguments[close] != '\'')
    {
        return "";
    }
    const std::size_t open = arguments.rfind('\'', close - 1);
    return open == std::string::npos || close == 0 ? "" : "INTERVAL " + arguments.substr(open + 1, close - open - 1);
}

// The type of a number literal the shim rewrote as a call: a DECIMAL kept
// as its text, spark_decimal('digits' COLLATE ...), or a DOUBLE read from
// its text, spark_double('text'), NaN among them, which SQLite cannot hold
// as a number and which would else read as a STRING.
std::string NumberLiteralType(const std::string& upperName, const std::string& argument)
{
    if (upperName == UpperText(kDecimalLiteral) && !argument.empty() && argument[0] == '\'')
    {
        const std::size_t close = argument.find('\'', 1);
        return close == std::string::npos ? "" : DecimalLiteralType(std::string_view(argument).substr(1, close - 1));
    }
    return upperName == "SPARK_DOUBLE" ? "DOUBLE" : "";
}

// How a call that gives one of its values types its result, as Spark's
// type coercion widens its arguments to one type: COALESCE and its
// two-argument forms (as CASE) widen a value beside text to STRING;
// GREATEST and LEAST do not; MIN, MAX and ABS have their one argument's
// type.
enum class Choice
{
    None,
    WidensToText,
    KeepsArgumentsType
};

Choice ChoiceOf(const std::string& upperName)
{
    static const char* const kWidening[] = {"COALESCE", "IFNULL", "NVL"};
    static const char* const kKeeping[] = {"GREATEST", "LEAST", "MIN", "MAX", "ABS"};
    const auto named = [&](const char* name) { return upperName == name; };
    if (std::any_of(std::begin(kWidening), std::end(kWidening), named))
    {
        return Choice::WidensToText;
    }
    return std::any_of(std::begin(kKeeping), std::end(kKeeping), named) ? Choice::KeepsArgumentsType : Choice::None;
}

std::vector<std::string> SplitArguments(const std::string& arguments)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    WalkTopLevel(arguments, [&](std::size_t i) {
        if (arguments[i] == ',')
        {
            parts.push_back(TrimText(arguments.substr(start, i - start)));
            start = i + 1;
        }
        return true;
    });
    parts.push_back(TrimText(arguments.substr(start)));
    return parts;
}

// The declared type of the argument over the same tables; empty when it has
// none (an expression) or the probe does not compile.
std::string ArgumentDeclaredType(sqlite3* db, const std::string& argument, const std::string& from)
{
    const std::string probe = "SELECT " + argument + " " + from;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, probe.c_str(), static_cast<int>(probe.size()), &raw, nullptr) != SQLITE_OK ||
        raw == nullptr)
    {
        sqlite3_finalize(raw);
        return "";
    }
    const char* declared = sqlite3_column_count(raw) == 1 ? sqlite3_column_decltype(raw, 0) : nullptr;
    std::string type = declared ? declared : "";
    sqlite3_finalize(raw);
    return type;
}

std::string DecimalName(int precision, int scale)
{
    return "DECIMAL(" + std::to_string(std::min(kMaxPrecision, precision)) + "," +
           std::to_string(std::min(kMaxPrecision, scale)) + ")";
}

// Spark's type of CAST(value AS target): the target as Spark names it, its
// synonyms read as the type they stand for, CHAR(n) and VARCHAR(n) as the
// STRING such a cast gives, DECIMAL without digits as DECIMAL(10,0); empty
// for any other target, whose values tell.
std::string CastTargetType(const std::string& argument)
{
    std::size_t as = std::string::npos;
    WalkTopLevel(argument, [&](std::size_t i) {
        if (IsWordAt(argument, i, "AS"))
        {
            as = i;
        }
        return true;
    });
    if (as == std::string::npos)
    {
        return "";
    }
    const std::string target = UpperText(TrimText(argument.substr(as + 2)));
    const std::size_t open = target.find('(');
    const std::string name = TrimText(target.substr(0, open));
    struct Synonym
    {
        const char* written;
        const char* spark;
    };
    static const Synonym kSynonyms[] = {
        {"BOOLEAN", "BOOLEAN"}, {"TINYINT", "TINYINT"}, {"BYTE", "TINYINT"},  {"SMALLINT", "SMALLINT"},
        {"SHORT", "SMALLINT"},  {"INT", "INT"},         {"INTEGER", "INT"},   {"BIGINT", "BIGINT"},
        {"LONG", "BIGINT"},     {"FLOAT", "FLOAT"},     {"REAL", "FLOAT"},    {"DOUBLE", "DOUBLE"},
        {"DATE", "DATE"},       {"TIMESTAMP", "TIMESTAMP"}, {"TIMESTAMP_LTZ", "TIMESTAMP"},
        {"TIMESTAMP_NTZ", "TIMESTAMP_NTZ"},
        {"STRING", "STRING"},   {"VARCHAR", "STRING"},
        {"CHAR", "STRING"},     {"CHARACTER", "STRING"}, {"BINARY", "BINARY"},
    };
    for (const Synonym& synonym : kSynonyms)
    {
        if (name == synonym.written)
        {
            return synonym.spark;
        }
    }
    if (name != "DECIMAL" && name != "DEC" && name != "NUMERIC")
    {
        return "";
    }
    if (open == std::string::npos)
    {
        return DecimalName(10, 0);
    }
    const std::string inside = target.substr(open + 1, target.find(')', open) - open - 1);
    const std::vector<std::string> digits = SplitArguments(inside);
    try
    {
        return DecimalName(std::stoi(digits[0]), digits.size() > 1 ? std::stoi(digits[1]) : 0);
    }
    catch (const std::exception&)
    {
        return "";
    }
}

bool IsIntegral(Id::type id)
{
    return id == Id::TINYINT_TYPE || id == Id::SMALLINT_TYPE || id == Id::INT_TYPE || id == Id::BIGINT_TYPE;
}

// Where a number type stands in Spark's order of the types that are not
// DECIMAL; 0 for any other type.
int NumberRank(Id::type id)
{
    static const Id::type kOrder[] = {Id::TINYINT_TYPE, Id::SMALLINT_TYPE, Id::INT_TYPE,
                                      Id::BIGINT_TYPE,  Id::FLOAT_TYPE,    Id::DOUBLE_TYPE};
    const auto at = std::find(std::begin(kOrder), std::end(kOrder), id);
    return at == std::end(kOrder) ? 0 : static_cast<int>(at - std::begin(kOrder)) + 1;
}

// The DECIMAL that holds every value of an integer type.
SparkType DecimalOfIntegral(Id::type id)
{
    SparkType type;
    type.id = Id::DECIMAL_TYPE;
    type.precision = id == Id::TINYINT_TYPE ? 3 : id == Id::SMALLINT_TYPE ? 5 : id == Id::INT_TYPE ? 10 : 20;
    return type;
}

// A DECIMAL that holds both: the larger scale, and the more whole digits.
std::string WiderDecimal(const SparkType& left, const SparkType& right)
{
    const int scale = std::max(left.scale, right.scale);
    const int whole = std::max(left.precision - left.scale, right.precision - right.scale);
    return DecimalName(whole + scale, scale);
}

bool IsTextType(Id::type id)
{
    return id == Id::STRING_TYPE || id == Id::VARCHAR_TYPE || id == Id::CHAR_TYPE;
}

// The type two values of the declared types widen to where one expression
// gives either, as Spark's type coercion widens them (ANSI mode off);
// empty where Spark finds none. Beside text, a value of another simple
// type is text too when the call widens to text.
std::string CommonType(const std::string& leftDeclared, const std::string& rightDeclared, Choice choice)
{
    if (leftDeclared.empty() || rightDeclared.empty())
    {
        return "";
    }
    const SparkType left = ParseDeclaredType(leftDeclared);
    const SparkType right = ParseDeclaredType(rightDeclared);
    if (left.name == right.name || right.id == Id::NULL_TYPE)
    {
        return left.name;
    }
    if (left.id == Id::NULL_TYPE)
    {
        return right.name;
    }
    const int leftRank = NumberRank(left.id);
    const int rightRank = NumberRank(right.id);
    if (leftRank > 0 && rightRank > 0)
    {
        return leftRank > rightRank ? left.name : right.name;
    }
    if (left.id == Id::DECIMAL_TYPE || right.id == Id::DECIMAL_TYPE)
    {
        const SparkType& decimal = left.id == Id::DECIMAL_TYPE ? left : right;
        const SparkType& other = left.id == Id::DECIMAL_TYPE ? right : left;
        if (other.id == Id::DECIMAL_TYPE || IsIntegral(other.id))
        {
            return WiderDecimal(decimal, other.id == Id::DECIMAL_TYPE ? other : DecimalOfIntegral(other.id));
        }
        if (other.id == Id::FLOAT_TYPE || other.id == Id::DOUBLE_TYPE)
        {
            return "DOUBLE";
        }
    }
    const auto either = [&](Id::type a, Id::type b) {
        return (left.id == a && right.id == b) || (left.id == b && right.id == a);
    };
    if (either(Id::DATE_TYPE, Id::TIMESTAMP_TYPE))
    {
        return "TIMESTAMP";
    }
    if (IsTextType(left.id) && IsTextType(right.id))
    {
        return "STRING";
    }
    const SparkType& other = IsTextType(left.id) ? right : left;
    const bool simple = other.id != Id::BINARY_TYPE && other.id != Id::BOOLEAN_TYPE && other.id != Id::ARRAY_TYPE &&
                        other.id != Id::MAP_TYPE && other.id != Id::STRUCT_TYPE;
    const bool beside = IsTextType(left.id) != IsTextType(right.id);
    return choice == Choice::WidensToText && beside && simple ? "STRING" : "";
}

// The type Spark gives the aggregate of a column of the declared type;
// empty where the values should tell it.
std::string AggregateType(const std::string& function, const std::string& declared)
{
    if (function == "MIN" || function == "MAX")
    {
        return declared;
    }
    const SparkType type = ParseDeclaredType(declared);
    if (type.id == Id::DECIMAL_TYPE)
    {
        return function == "SUM" ? DecimalName(type.precision + kSumExtraDigits, type.scale)
                                 : DecimalName(type.precision + kAverageExtraDigits, type.scale + kAverageExtraDigits);
    }
    if (function == "SUM" && IsIntegral(type.id))
    {
        return "BIGINT";
    }
    const bool numeric =
        IsIntegral(type.id) || type.id == Id::FLOAT_TYPE || type.id == Id::DOUBLE_TYPE || type.id == Id::STRING_TYPE;
    return numeric ? "DOUBLE" : "";
}

// The query of a FROM clause that reads one parenthesised query, with an
// alias or none.
std::optional<std::string> WrappedQuery(const std::string& from)
{
    const std::string clause = TrimText(from);
    const std::size_t open = clause.find_first_not_of(" \t\r\n", 4);
    if (!IsWordAt(clause, 0, "FROM") || open == std::string::npos || clause[open] != '(')
    {
        return std::nullopt;
    }
    const std::string_view rest = std::string_view(clause).substr(open);
    const std::size_t close = CloseOfLeadingGroup(rest);
    if (close == std::string_view::npos)
    {
        return std::nullopt;
    }
    const std::string alias = TrimText(std::string(rest.substr(close + 1)));
    if (!std::all_of(alias.begin(), alias.end(), IsWordChar))
    {
        return std::nullopt;
    }
    return std::string(rest.substr(1, close - 1));
}

// The expression of a select list's item, without its alias.
std::string WithoutAlias(const std::string& item)
{
    std::size_t alias = std::string::npos;
    WalkTopLevel(item, [&](std::size_t i) {
        if (IsWordAt(item, i, "AS"))
        {
            alias = i;
        }
        return true;
    });
    return TrimText(alias == std::string::npos ? item : item.substr(0, alias));
}

// Spark's type of an exact number literal, DECIMAL(p,s) from its digits.
std::string DecimalLiteralType(const std::string& text)
{
    std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    const std::size_t point = text.find('.');
    if (point == std::string::npos || at == text.size() ||
        text.find_first_not_of("0123456789.", at) != std::string::npos || text.find('.', point + 1) != std::string::npos ||
        text.size() - at == 1)
    {
        return "";
    }
    const int scale = static_cast<int>(text.size() - point - 1);
    std::string digits = text.substr(at, point - at) + text.substr(point + 1);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    const int precision = std::max({static_cast<int>(digits.size()), scale, 1});
    return precision > kMaxPrecision ? "" : DecimalName(precision, scale);
}

bool IntervalOperandHasTime(const std::string& operand)
{
    const std::optional<Call> call = CallOf(operand);
    if (!call || call->name != "SPARK_INTERVAL_OPERAND")
    {
        return false;
    }
    const std::string qualifier = UpperText(IntervalLiteralType(call->argument));
    return qualifier.find("HOUR") != std::string::npos || qualifier.find("MINUTE") != std::string::npos ||
           qualifier.find("SECOND") != std::string::npos;
}

// The results of a CASE expression (after each THEN, and after ELSE); none
// when the expression is no CASE ... END.
std::vector<std::string> CaseResults(const std::string& expression)
{
    std::vector<std::string> results;
    if (!IsWordAt(expression, 0, "CASE") || expression.size() < 8 ||
        !IsWordAt(expression, expression.size() - 3, "END"))
    {
        return results;
    }
    int nesting = 0;
    std::size_t resultStart = std::string::npos;
    WalkTopLevel(expression, [&](std::size_t i) {
        const bool opens = IsWordAt(expression, i, "CASE");
        const bool ends = IsWordAt(expression, i, "END");
        const bool when = IsWordAt(expression, i, "WHEN");
        const bool then = IsWordAt(expression, i, "THEN");
        const bool otherwise = IsWordAt(expression, i, "ELSE");
        if (nesting == 1 && resultStart != std::string::npos && (when || otherwise || ends))
        {
            results.push_back(TrimText(expression.substr(resultStart, i - resultStart)));
            resultStart = std::string::npos;
        }
        if (nesting == 1 && (then || otherwise))
        {
            resultStart = i + 4;
        }
        nesting += opens ? 1 : ends ? -1 : 0;
        return true;
    });
    return results;
}

// Spark's type of an integer literal: INT, BIGINT beyond it, and
// DECIMAL(n,0) beyond that; empty for other text.
std::string IntegerLiteralType(const std::string& text)
{
    const std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos)
    {
        return "";
    }
    std::string digits = text.substr(at);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // The sign is an operator to Spark: the literal is the digits.
    const auto fits = [&](const char* limit) {
        const std::string_view most(limit);
        return digits.size() < most.size() || (digits.size() == most.size() && digits <= most);
    };
    if (fits("2147483647"))
    {
        return "INT";
    }
    if (fits("9223372036854775807"))
    {
        return "BIGINT";
    }
    return digits.size() > static_cast<std::size_t>(kMaxPrecision) ? ""
                                                                   : DecimalName(static_cast<int>(digits.size()), 0);
}

// Whether the text is one quoted string literal.
bool IsStringLiteral(const std::string& text)
{
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
    {
        return false;
    }
    bool outside = false;
    WalkTopLevel(text, [&](std::size_t) {
        outside = true;
        return false;
    });
    return !outside;
}

// The name a select list's item gives its column: its alias, or the column
// it names; empty for an expression without an alias.
std::string ItemName(const std::string& item)
{
    std::size_t as = std::string::npos;
    WalkTopLevel(item, [&](std::size_t i) {
        if (IsWordAt(item, i, "AS"))
        {
            as = i;
        }
        return true;
    });
    std::string name = TrimText(as == std::string::npos ? item : item.substr(as + 2));
    const std::size_t dot = name.rfind('.');
    if (as == std::string::npos && dot != std::string::npos)
    {
        name = name.substr(dot + 1);
    }
    if (name.size() >= 2 && (name[0] == '`' || name[0] == '"' || name[0] == '[') && name.back() == CloserOf(name[0]))
    {
        return UpperText(name.substr(1, name.size() - 2));
    }
    return std::all_of(name.begin(), name.end(), IsWordChar) ? UpperText(name) : "";
}

// Spark's type of an expression of the select list that SQLite declares
// none for: typed literals and the server's calls for Spark's forms, date
// arithmetic and the calls that choose one of their values, over the
// declared types of the columns they name; empty where only the values can
// tell.
std::string SharedExpressionType(sqlite3* db, const std::vector<std::string>& expressions, const std::string& from,
                                 int depth, Choice choice);

// The type of a column that the FROM clause's one parenthesised query
// gives: the type of that query's item of the name, over its own tables.
// SQLite declares no type for such a column made by an expression, whose
// values would else tell (an INT for a CAST to BIGINT of small numbers).
std::string DerivedColumnType(sqlite3* db, const std::string& expression, const std::string& from, int depth);

// The type of array(...), spark_array('T', ...), spark_map('K', 'V', ...)
// and typeof(); empty for any other call.
std::string CollectionType(sqlite3* db, const std::string& upperName, const std::vector<std::string>& arguments,
                           const std::string& from, int depth);

std::string ExpressionType(sqlite3* db, const std::string& item, const std::string& from, int depth = 0)
{
    std::string expression = WithoutAlias(item);
    while (expression.size() > 2 && expression.front() == '(' && expression.back() == ')' && depth <= 8)
    {
        bool enclosing = true;
        WalkTopLevel(expression, [&](std::size_t i) {
            enclosing = i + 1 == expression.size();
            return enclosing;
        });
        if (!enclosing)
        {
            break;
        }
        expression = TrimText(expression.substr(1, expression.size() - 2));
        ++depth;
    }
    const std::string upper = UpperText(expression);
    if (upper == "TRUE" || upper == "FALSE")
    {
        return "BOOLEAN";
    }
    for (const std::string& literal : {DecimalLiteralType(expression), IntegerLiteralType(expression)})
    {
        if (!literal.empty())
        {
            return literal;
        }
    }
    if (IsStringLiteral(expression))
    {
        return "STRING";
    }
    const std::vector<std::string> caseResults = CaseResults(expression);
    const std::optional<Call> call = CallOf(expression);
    if (!caseResults.empty() && depth <= 8)
    {
        return SharedExpressionType(db, caseResults, from, depth + 1, Choice::WidensToText);
    }
    if (!call || depth > 8)
    {
        const std::string derived = depth > 8 ? "" : DerivedColumnType(db, expression, from, depth + 1);
        return derived.empty() ? ArgumentDeclaredType(db, expression, from) : derived;
    }
    if (call->name == UpperText(kDateLiteral))
    {
        return "DATE";
    }
    if (call->name == UpperText(kTimestampLiteral) || call->name == UpperText(kCurrentTimestamp) ||
        call->name == "NOW")
    {
        return "TIMESTAMP";
    }
    if (const char* type = TypeOfCall(call->name))
    {
        return type;
    }
    if (std::string type = DecimalTypeTold(call->name, call->argument); !type.empty())
    {
        return type;
    }
    if (std::string number = NumberLiteralType(call->name, call->argument); !number.empty())
    {
        return number;
    }
    if (call->name == "CAST")
    {
        return CastTargetType(call->argument);
    }
    const std::vector<std::string> arguments = SplitArguments(call->argument);
    if (std::string collection = CollectionType(db, call->name, arguments, from, depth); !collection.empty())
    {
        return collection;
    }
    if (call->name == "SPARK_DATETIME_ADD" && arguments.size() == 3)
    {
        const SparkType start = ParseDeclaredType(ExpressionType(db, arguments[0], from, depth + 1));
        if (start.id == Id::TIMESTAMP_TYPE)
        {
            return "TIMESTAMP";
        }
        return start.id == Id::DATE_TYPE ? (IntervalOperandHasTime(arguments[1]) ? "TIMESTAMP" : "DATE") : "";
    }
    // ROUND and BROUND of a number that is no DECIMAL, and reverse(), have
    // their argument's type; a subscript its collection's element type.
    const bool reverses = call->name == "REVERSE" || call->name == UpperText(kReverseArray);
    if ((call->name == "ROUND" || call->name == "BROUND" || reverses) && !arguments.empty())
    {
        const std::string type = ExpressionType(db, arguments[0], from, depth + 1);
        const Id::type id = type.empty() ? Id::NULL_TYPE : ParseDeclaredType(type).id;
        const bool kept = reverses ? IsTextType(id) || id == Id::ARRAY_TYPE
                                   : IsIntegral(id) || id == Id::FLOAT_TYPE || id == Id::DOUBLE_TYPE;
        return kept ? ParseDeclaredType(type).name : "";
    }
    if (call->name == UpperText(kElementAt) && arguments.size() == 2)
    {
        const std::string type = ExpressionType(db, arguments[0], from, depth + 1);
        const SparkType collection = type.empty() ? SparkType() : ParseDeclaredType(type);
        const bool array = collection.id == Id::ARRAY_TYPE && collection.components.size() == 1;
        const bool map = collection.id == Id::MAP_TYPE && collection.components.size() == 2;
        return array ? collection.components[0].second.name : map ? collection.components[1].second.name : "";
    }
    // SUM and AVG widen their argument's type as Spark does (a DECIMAL's
    // SUM by ten digits), so that typeof() of one answers as its column is
    // typed.
    if ((call->name == "SUM" || call->name == "AVG") && arguments.size() == 1)
    {
        const std::string type = ExpressionType(db, arguments[0], from, depth + 1);
        return type.empty() ? "" : AggregateType(call->name, type);
    }
    const Choice choice = ChoiceOf(call->name);
    return choice == Choice::None ? "" : SharedExpressionType(db, arguments, from, depth + 1, choice);
}

std::string CollectionType(sqlite3* db, const std::string& upperName, const std::vector<std::string>& arguments,
                           const std::string& from, int depth)
{
    const auto told = [&arguments](std::size_t at) {
        return at < arguments.size() && IsStringLiteral(arguments[at])
                   ? arguments[at].substr(1, arguments[at].size() - 2)
                   : std::string();
    };
    if (upperName == UpperText(kTypedArray) && !told(0).empty())
    {
        return "ARRAY<" + told(0) + ">";
    }
    if (upperName == UpperText(kTypedMap) && !told(0).empty() && !told(1).empty())
    {
        return "MAP<" + told(0) + "," + told(1) + ">";
    }
    if (upperName == UpperText(kTypeOf))
    {
        return "STRING";
    }
    if (upperName == "SPARK_INTERVAL" || upperName == "SPARK_INTERVAL_OPERAND")
    {
        return arguments.size() == 2 ? IntervalLiteralType(arguments[0] + ", " + arguments[1]) : "";
    }
    if (upperName != "ARRAY" || depth > 8)
    {
        return "";
    }
    const bool empty = arguments.size() == 1 && arguments[0].empty();
    const std::string element =
        empty ? "VOID" : SharedExpressionType(db, arguments, from, depth + 1, Choice::WidensToText);
    return element.empty() ? "" : "ARRAY<" + element + ">";
}

std::string SharedExpressionType(sqlite3* db, const std::vector<std::string>& expressions, const std::string& from,
                                 int depth, Choice choice)
{
    std::string shared;
    for (const std::string& expression : expressions)
    {
        // A NULL takes the type of the values beside it.
        if (UpperText(expression) == "NULL")
        {
            continue;
        }
        const std::string type = ExpressionType(db, expression, from, depth);
        shared = shared.empty() ? (type.empty() ? "" : ParseDeclaredType(type).name) : CommonType(shared, type, choice);
        if (shared.empty())
        {
            return "";
        }
    }
    return shared;
}

std::string DerivedColumnType(sqlite3* db, const std::string& expression, const std::string& from, int depth)
{
    const std::string name = ItemName(expression);
    const std::optional<std::string> query = name.empty() ? std::nullopt : WrappedQuery(from);
    const std::optional<PlainSelect> inner = query ? SplitPlainSelect(*query) : std::nullopt;
    if (!inner)
    {
        return "";
    }
    for (const std::string& item : inner->items)
    {
        if (ItemName(item) == name)
        {
            return ExpressionType(db, item, inner->from, depth);
        }
    }
    return "";
}

} // namespace

std::string PlainSelectFrom(const std::string& sql)
{
    const std::optional<PlainSelect> plain = SplitPlainSelect(sql);
    return plain ? plain->from : std::string();
}

std::string SparkExpressionType(sqlite3* db, const std::string& expression, const std::string& from)
{
    return ExpressionType(db, expression, from);
}

std::string SparkWidenedType(sqlite3* db, const std::vector<std::string>& expressions, const std::string& from)
{
    return SharedExpressionType(db, expressions, from, 0, Choice::WidensToText);
}

void TypeAggregateColumns(sqlite3* db, sqlite3_stmt* statement, ResultTable& result)
{
    const bool untyped = std::any_of(result.columns.begin(), result.columns.end(),
                                     [](const ResultColumn& column) { return column.declaredType.empty(); });
    const char* sql = sqlite3_sql(statement);
    // A query read through a parenthesised one (a prepare's LIMIT 0 form)
    // has the types SQLite's affinities give its casts: CAST to STRING reads
    // as INT there. The casts are typed again as Spark types them.
    const bool mayHoldCasts = sql != nullptr && UpperText(sql).find("CAST") != std::string::npos;
    if ((!untyped && !mayHoldCasts) || sql == nullptr)
    {
        return;
    }
    std::optional<PlainSelect> plain = SplitPlainSelect(sql);
    // SELECT * FROM (query) [alias], as a prepare's LIMIT 0 form wraps a
    // query: the columns are the query's.
    for (int wraps = 0; plain && plain->items.size() == 1 && plain->items[0] == "*" && wraps < 4; ++wraps)
    {
        const std::optional<std::string> inner = WrappedQuery(plain->from);
        if (!inner)
        {
            break;
        }
        plain = SplitPlainSelect(*inner);
    }
    if (!plain || plain->items.size() != result.columns.size())
    {
        return;
    }
    for (std::size_t c = 0; c < result.columns.size(); ++c)
    {
        const std::optional<Call> call = CallOf(plain->items[c]);
        if (call && call->name == "CAST")
        {
            if (std::string type = CastTargetType(call->argument); !type.empty())
            {
                result.columns[c].declaredType = type;
            }
        }
        if (!result.columns[c].declaredType.empty() || !call)
        {
            continue;
        }
        if (const char* type = TypeOfCall(call->name))
        {
            result.columns[c].declaredType = type;
            continue;
        }
        if (const std::string type = NumberLiteralType(call->name, call->argument); !type.empty())
        {
            result.columns[c].declaredType = type;
            continue;
        }
        if (std::string type = DecimalTypeTold(call->name, call->argument); !type.empty())
        {
            result.columns[c].declaredType = type;
            continue;
        }
        if (call->name == "SPARK_INTERVAL")
        {
            result.columns[c].declaredType = IntervalLiteralType(call->argument);
            continue;
        }
        if (call->name != "MIN" && call->name != "MAX" && call->name != "SUM" && call->name != "AVG")
        {
            continue;
        }
        std::string declared = ArgumentDeclaredType(db, call->argument, plain->from);
        if (const std::optional<Call> inner = declared.empty() ? CallOf(call->argument) : std::nullopt)
        {
            // The aggregate of exact decimal arithmetic, SUM(m * 3).
            declared = DecimalTypeTold(inner->name, inner->argument);
        }
        if (!declared.empty())
        {
            result.columns[c].declaredType = AggregateType(call->name, declared);
        }
    }
    for (std::size_t c = 0; c < result.columns.size(); ++c)
    {
        if (result.columns[c].declaredType.empty())
        {
            result.columns[c].declaredType = ExpressionType(db, plain->items[c], plain->from);
        }
    }
}

} // namespace FerrowTestServer
