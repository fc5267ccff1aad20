#include "TextAffinity.h"

#include "CharLengths.h"
#include "DecimalValues.h"
#include "SparkCasts.h"
#include "SparkDecimal.h"
#include "SparkFunctions.h"
#include "SparkTime.h"
#include "SparkTypes.h"
#include "TextUtilities.h"

#include <cctype>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace FerrowTestServer {

const char* const kTextAffinityMark = " AS TEXT";
const char* const kValueAffinityMark = " AS BLOB";

namespace {

// Splits at the separator where it stands outside quotes and brackets; the
// pieces are views of the text.
std::vector<std::string_view> SplitOutside(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (IsQuote(c))
        {
            const std::size_t end = text.find(CloserOf(c), i + 1);
            i = end == std::string_view::npos ? text.size() - 1 : end;
            continue;
        }
        depth += (c == '(' || c == '<') ? 1 : (c == ')' || c == '>') ? -1 : 0;
        if (c == separator && depth == 0)
        {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Whether the statement's first word is CREATE, in any letter case.
bool BeginsWithCreate(std::string_view statement)
{
    const std::size_t at = statement.find_first_not_of(" \t\r\n\f\v");
    const std::string_view create = "CREATE";
    if (at == std::string_view::npos || statement.size() - at < create.size())
    {
        return false;
    }
    for (std::size_t k = 0; k < create.size(); ++k)
    {
        if (std::toupper(static_cast<unsigned char>(statement[at + k])) != create[k])
        {
            return false;
        }
    }
    const std::size_t after = at + create.size();
    return after == statement.size() || !std::isalnum(static_cast<unsigned char>(statement[after]));
}

bool StartsWithWord(const std::string& upper, std::size_t at, const char* word)
{
    const std::string w = word;
    return upper.compare(at, w.size(), w) == 0 &&
           (at + w.size() == upper.size() || !std::isalnum(static_cast<unsigned char>(upper[at + w.size()])));
}

// Where the type of a column definition ends: at its first constraint.
std::size_t TypeEnd(const std::string& definition, std::size_t from)
{
    static const char* const constraints[] = {"CONSTRAINT", "PRIMARY", "NOT",        "NULL",      "UNIQUE", "CHECK",
                                              "DEFAULT",    "COLLATE", "REFERENCES", "GENERATED", "AS"};
    const std::string upper = UpperText(definition);
    int depth = 0;
    for (std::size_t i = from; i < definition.size(); ++i)
    {
        const char c = definition[i];
        if (IsQuote(c))
        {
            const std::size_t end = definition.find(CloserOf(c), i + 1);
            i = end == std::string::npos ? definition.size() - 1 : end;
            continue;
        }
        depth += (c == '(' || c == '<') ? 1 : (c == ')' || c == '>') ? -1 : 0;
        const bool wordStart = i == 0 || std::isspace(static_cast<unsigned char>(definition[i - 1]));
        if (depth == 0 && wordStart)
        {
            for (const char* word : constraints)
            {
                if (StartsWithWord(upper, i, word))
                {
                    return i;
                }
            }
        }
    }
    return definition.size();
}

// Dates, timestamps and decimals compare as values, not as their texts:
// text would order "10:30:15" before "10:30:15.000" and "999.99" after
// "1200.00".
std::string ValueCollation(hive::TTypeId::type id)
{
    if (id == hive::TTypeId::DATE_TYPE || id == hive::TTypeId::TIMESTAMP_TYPE)
    {
        return std::string(" COLLATE ") + kTimeCollation;
    }
    return id == hive::TTypeId::DECIMAL_TYPE ? std::string(" COLLATE ") + kDecimalCollation : std::string();
}

bool IsDoubleType(hive::TTypeId::type id)
{
    return id == hive::TTypeId::DOUBLE_TYPE || id == hive::TTypeId::FLOAT_TYPE;
}

// A TIMESTAMP holds instants; TIMESTAMP_NTZ is wall-clock time, kept as
// it is written.
bool HoldsInstants(hive::TTypeId::type id, const std::string& upperType)
{
    return id == hive::TTypeId::TIMESTAMP_TYPE && upperType.find("NTZ") == std::string::npos;
}

// A column definition marked, and the column's name when it is a DOUBLE's,
// a TIMESTAMP's or a DATE's; a DECIMAL's name and type.
struct MarkedColumn
{
    std::string definition;
    std::string doubleName;
    std::string timestampName;
    std::pair<std::string, std::string> decimal = {};
    std::string dateName = {};
};

// Whether a definition of the column list is a constraint of the table.
bool IsTableConstraint(const std::string& text)
{
    const std::string upper = UpperText(text);
    for (const char* table : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
    {
        if (StartsWithWord(upper, 0, table))
        {
            return true;
        }
    }
    return false;
}

// Where the column's name ends, quoted or not.
std::size_t NameEnd(const std::string& text)
{
    std::size_t nameEnd = 0;
    if (!text.empty() && IsQuote(text[0]))
    {
        nameEnd = text.find(CloserOf(text[0]), 1);
        return nameEnd == std::string::npos ? text.size() : nameEnd + 1;
    }
    while (nameEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[nameEnd])))
    {
        ++nameEnd;
    }
    return nameEnd;
}

// The type of a column definition, out of the quotes it may be written in.
std::string DeclaredType(const std::string& text, std::size_t nameEnd, std::size_t typeEnd)
{
    std::string type = TrimText(text.substr(nameEnd, typeEnd - nameEnd));
    if (type.size() >= 2 && IsQuote(type[0]) && type.back() == CloserOf(type[0]))
    {
        type = type.substr(1, type.size() - 2);
    }
    return type;
}

MarkedColumn MarkColumn(const std::string& definition)
{
    const std::string text = TrimText(definition);
    if (IsTableConstraint(text))
    {
        return {definition, "", ""};
    }
    const std::size_t nameEnd = NameEnd(text);
    const std::size_t typeEnd = TypeEnd(text, nameEnd);
    const std::string type = DeclaredType(text, nameEnd, typeEnd);
    const std::string upperType = UpperText(type);
    const bool textAffinity = upperType.find("CHAR") != std::string::npos ||
                              upperType.find("CLOB") != std::string::npos ||
                              upperType.find("TEXT") != std::string::npos;
    if (!type.empty() && ParseDeclaredType(type).id == hive::TTypeId::CHAR_TYPE && type.find('(') != std::string::npos)
    {
        // A CHAR(n) value compares as Spark pads it beside a shorter one.
        return {" " + text.substr(0, typeEnd) + " COLLATE " + kPaddedCollation + " " + text.substr(typeEnd), "", ""};
    }
    if (type.empty() || textAffinity)
    {
        return {definition, "", ""};
    }
    const hive::TTypeId::type id = ParseDeclaredType(type).id;
    const std::string name = text.substr(0, nameEnd);
    if (IsDoubleType(id))
    {
        return {" " + name + " " + QuoteLiteral(type + kValueAffinityMark) + " " + text.substr(typeEnd), name, ""};
    }
    if (MemberOf(id) != ValueMember::String)
    {
        return {definition, "", ""};
    }
    return {" " + name + " " + QuoteLiteral(type + kTextAffinityMark) + ValueCollation(id) + " " +
                text.substr(typeEnd),
            "", HoldsInstants(id, upperType) ? name : "",
            id == hive::TTypeId::DECIMAL_TYPE ? std::make_pair(name, ParseDeclaredType(type).name)
                                              : std::pair<std::string, std::string>(),
            id == hive::TTypeId::DATE_TYPE ? name : ""};
}

// The name of a table as written, split into its schema's part ("" when
// unqualified) and its own, each as written (quoted or not).
std::pair<std::string, std::string> SplitTableName(const std::string& name)
{
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        if (IsQuote(name[i]))
        {
            const std::size_t end = name.find(CloserOf(name[i]), i + 1);
            i = end == std::string::npos ? name.size() : end;
            continue;
        }
        if (name[i] == '.')
        {
            return {TrimText(name.substr(0, i)), TrimText(name.substr(i + 1))};
        }
    }
    return {"", TrimText(name)};
}

std::string Unquoted(const std::string& name)
{
    return name.size() >= 2 && IsQuote(name[0]) && name.back() == CloserOf(name[0]) ? name.substr(1, name.size() - 2)
                                                                                      : name;
}

// Triggers that, after an INSERT or UPDATE, give each of the columns the
// function's value of the text written into it (when the condition on it,
// "NEW.column" standing for the value, holds). A trigger lives in its
// table's schema and names the table unqualified.
std::string RewritingTriggers(const std::string& head, const std::string& tableName,
                              const std::vector<std::string>& columns, const std::string& label,
                              const char* function, const std::string& condition,
                              const std::string& lastArgument = "")
{
    const std::pair<std::string, std::string> parts = SplitTableName(tableName);
    std::string when;
    std::string set;
    for (const std::string& column : columns)
    {
        std::string test = condition;
        for (std::size_t at = test.find("NEW.column"); at != std::string::npos; at = test.find("NEW.column", at))
        {
            test.replace(at, 10, "NEW." + column);
        }
        when += (when.empty() ? "" : " OR ") + test;
        set += (set.empty() ? "" : ", ") + column + " = " + function + "(" + column + lastArgument + ")";
    }
    const bool temporary = head != "CREATE";
    std::string triggers;
    for (const char* event : {"INSERT", "UPDATE"})
    {
        const std::string trigger = QuoteIdentifier(Unquoted(parts.second) + " " + label + " after " + event);
        triggers += std::string(";CREATE ") + (temporary ? "TEMP " : "") + "TRIGGER IF NOT EXISTS " +
                    (parts.first.empty() ? "" : parts.first + ".") + trigger + " AFTER " + event + " ON " +
                    parts.second + " FOR EACH ROW WHEN " + when + " BEGIN UPDATE " + parts.second + " SET " + set +
                    " WHERE rowid = NEW.rowid; END";
    }
    return triggers;
}

// After an INSERT or UPDATE, a text in a DOUBLE column becomes the double
// it spells.
std::string DoubleTriggers(const std::string& head, const std::string& tableName,
                           const std::vector<std::string>& doubles)
{
    return RewritingTriggers(head, tableName, doubles, "doubles", kDoubleCell, "typeof(NEW.column) = 'text'");
}

// After an INSERT or UPDATE, a wall-clock text in a TIMESTAMP column (a
// quoted value, a parameter, a row of LOAD DATA) becomes the instant it
// names in the session's zone at the time of writing; an instant, which
// ends in Z, stays.
std::string TimestampTriggers(const std::string& head, const std::string& tableName,
                              const std::vector<std::string>& timestamps)
{
    return RewritingTriggers(head, tableName, timestamps, "instants", kTimestampCell,
                             "(typeof(NEW.column) = 'text' AND substr(NEW.column, -1) <> 'Z')");
}


// After an INSERT or UPDATE, a text in a DATE column becomes the date
// Spark's store assignment casts it to (ANSI mode off): a date-and-time
// text (a timestamp parameter, a quoted '2024-02-29 00:00:00', an
// instant) keeps its date, '2024-1-6' is 2024-01-06, and text that is no
// date is NULL; a date in its own form stays.
std::string DateTriggers(const std::string& head, const std::string& tableName, const std::vector<std::string>& dates)
{
    return RewritingTriggers(head, tableName, dates, "dates", kCastToDate,
                             "(typeof(NEW.column) = 'text' AND " + std::string(kCastToDate) +
                                 "(NEW.column) IS NOT NEW.column COLLATE BINARY)");
}

// After an INSERT or UPDATE, a value in a DECIMAL(p,s) column is rounded
// half up to s places, and one with more than p-s whole digits fails the
// statement, as Spark's store assignment refuses it. Values that fit are left alone, so that a row costs
// one call per such column.
std::string DecimalTriggers(const std::string& head, const std::string& tableName,
                            const std::vector<std::pair<std::string, std::string>>& decimals)
{
    std::map<std::string, std::vector<std::string>> columnsOfType;
    for (const auto& [column, type] : decimals)
    {
        columnsOfType[type].push_back(column);
    }
    std::string triggers;
    for (const auto& [type, columns] : columnsOfType)
    {
        const std::string shape = ", " + QuoteLiteral(type);
        triggers += RewritingTriggers(head, tableName, columns, "decimals " + type, kDecimalCell,
                                      std::string(kDecimalCell) + "(NEW.column" + shape + ") IS NOT NEW.column", shape);
    }
    return triggers;
}

// A CHAR(n) or VARCHAR(n) column: its name as written, n, and whether
// shorter values are padded to n.
struct LengthColumn
{
    std::string name;
    int length;
    bool padded;
};

// The column a definition declares when it is one of a declared length.
std::optional<LengthColumn> LengthColumnOf(const std::string& definition)
{
    const std::string text = TrimText(definition);
    if (IsTableConstraint(text))
    {
        return std::nullopt;
    }
    const std::size_t nameEnd = NameEnd(text);
    const std::string type = DeclaredType(text, nameEnd, TypeEnd(text, nameEnd));
    if (type.find('(') == std::string::npos)
    {
        return std::nullopt;
    }
    const SparkType parsed = ParseDeclaredType(type);
    if (parsed.id != hive::TTypeId::CHAR_TYPE && parsed.id != hive::TTypeId::VARCHAR_TYPE)
    {
        return std::nullopt;
    }
    return LengthColumn{text.substr(0, nameEnd), parsed.maxLength, parsed.id == hive::TTypeId::CHAR_TYPE};
}

// After an INSERT or UPDATE, a value of a CHAR or VARCHAR column that is not
// as the column keeps it (longer than n, or a CHAR's shorter) is written
// again as it keeps it, which fails the statement for a value too long.
// A value that fits costs one length() per column.
std::string LengthTriggers(const std::string& head, const std::string& tableName,
                           const std::vector<LengthColumn>& lengths)
{
    std::map<std::pair<int, bool>, std::vector<std::string>> columnsOfLength;
    for (const LengthColumn& column : lengths)
    {
        columnsOfLength[{column.length, column.padded}].push_back(column.name);
    }
    std::string triggers;
    for (const auto& [shape, columns] : columnsOfLength)
    {
        const std::string n = std::to_string(shape.first);
        triggers += RewritingTriggers(head, tableName, columns, (shape.second ? "char " : "varchar ") + n,
                                      kCharWrite, "length(NEW.column) " + std::string(shape.second ? "<> " : "> ") + n,
                                      ", " + n + (shape.second ? ", 1" : ", 0"));
    }
    return triggers;
}

std::string MarkStatement(const std::string& statement)
{
    const char* const blanks = " \t\r\n\f\v";
    const std::string upper = UpperText(statement);
    const std::size_t at = upper.find_first_not_of(blanks);
    if (at == std::string::npos || !StartsWithWord(upper, at, "CREATE"))
    {
        return statement;
    }
    // Only CREATE [TEMP|TEMPORARY] TABLE ... (columns) is marked.
    const std::size_t table = upper.find("TABLE", at);
    if (table == std::string::npos)
    {
        return statement;
    }
    const std::string head = TrimText(upper.substr(at, table - at));
    const std::size_t open = statement.find('(', table);
    const std::size_t as = upper.find(" AS ", table);
    if ((head != "CREATE" && head != "CREATE TEMP" && head != "CREATE TEMPORARY") || open == std::string::npos ||
        (as != std::string::npos && as < open))
    {
        return statement;
    }
    // The column list: from the parenthesis to its partner.
    int depth = 0;
    std::size_t close = open;
    for (; close < statement.size(); ++close)
    {
        const char c = statement[close];
        if (IsQuote(c))
        {
            const std::size_t end = statement.find(CloserOf(c), close + 1);
            close = end == std::string::npos ? statement.size() - 1 : end;
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0)
        {
            break;
        }
    }
    if (close >= statement.size())
    {
        return statement;
    }
    std::string columns;
    std::vector<std::string> doubles;
    std::vector<std::string> timestamps;
    std::vector<std::string> dates;
    std::vector<std::pair<std::string, std::string>> decimals;
    std::vector<LengthColumn> lengths;
    const std::string_view list = std::string_view(statement).substr(open + 1, close - open - 1);
    for (const std::string_view definition : SplitOutside(list, ','))
    {
        MarkedColumn marked = MarkColumn(std::string(definition));
        columns += (columns.empty() ? "" : ",") + marked.definition;
        if (!marked.doubleName.empty())
        {
            doubles.push_back(std::move(marked.doubleName));
        }
        if (!marked.timestampName.empty())
        {
            timestamps.push_back(std::move(marked.timestampName));
        }
        if (!marked.decimal.first.empty())
        {
            decimals.push_back(std::move(marked.decimal));
        }
        if (!marked.dateName.empty())
        {
            dates.push_back(std::move(marked.dateName));
        }
        if (std::optional<LengthColumn> length = LengthColumnOf(std::string(definition)))
        {
            lengths.push_back(std::move(*length));
        }
    }
    std::string marked = statement.substr(0, open + 1) + columns + statement.substr(close);
    if (!doubles.empty() || !timestamps.empty() || !dates.empty() || !decimals.empty() || !lengths.empty())
    {
        std::size_t nameAt = table + 5;
        const std::size_t ifAt = upper.find_first_not_of(blanks, nameAt);
        if (ifAt != std::string::npos && StartsWithWord(upper, ifAt, "IF"))
        {
            nameAt = upper.find("EXISTS", ifAt) + 6;
        }
        const std::string tableName = statement.substr(nameAt, open - nameAt);
        marked += doubles.empty() ? std::string() : DoubleTriggers(head, tableName, doubles);
        marked += timestamps.empty() ? std::string() : TimestampTriggers(head, tableName, timestamps);
        marked += dates.empty() ? std::string() : DateTriggers(head, tableName, dates);
        marked += decimals.empty() ? std::string() : DecimalTriggers(head, tableName, decimals);
        marked += lengths.empty() ? std::string() : LengthTriggers(head, tableName, lengths);
    }
    return marked;
}

} // namespace

std::string KeepTextAffinity(const std::string& sql)
{
    std::string marked;
    marked.reserve(sql.size());
    bool first = true;
    for (const std::string_view statement : SplitOutside(sql, ';'))
    {
        if (!first)
        {
            marked += ';';
        }
        first = false;
        // Only a CREATE can have column types to mark; the rest is copied.
        if (BeginsWithCreate(statement))
        {
            marked += MarkStatement(std::string(statement));
        }
        else
        {
            marked += statement;
        }
    }
    return marked;
}

} // namespace FerrowTestServer
