#include "SparkErrors.h"

#include <string_view>
#include <utility>

namespace FerrowTestServer {

namespace {

const char* const kAnalysis = "org.apache.spark.sql.AnalysisException: ";
const char* const kParse = "org.apache.spark.sql.catalyst.parser.ParseException: ";
const char* const kRuntime = "org.apache.spark.SparkRuntimeException: ";
const char* const kArithmetic = "org.apache.spark.SparkArithmeticException: ";

bool StartsWith(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}

// A dotted name as Spark quotes it: `schema`.`table`.
std::string QuotedParts(std::string_view name)
{
    std::string quoted;
    for (;;)
    {
        const std::size_t dot = name.find('.');
        quoted += "`" + std::string(name.substr(0, dot)) + "`";
        if (dot == std::string_view::npos)
        {
            return quoted;
        }
        quoted += ".";
        name.remove_prefix(dot + 1);
    }
}

} // namespace

SparkError SparkErrorOf(const std::string& sqliteMessage)
{
    const std::string_view message = sqliteMessage;
    for (const std::string_view missing : {"no such table: ", "no such view: "})
    {
        if (StartsWith(message, missing))
        {
            return {"42P01", kAnalysis + std::string("[TABLE_OR_VIEW_NOT_FOUND] The table or view ") +
                                 QuotedParts(message.substr(missing.size())) +
                                 " cannot be found. Verify the spelling and correctness of the schema and catalog."};
        }
    }
    const std::string_view column = "no such column: ";
    if (StartsWith(message, column))
    {
        return {"42703", kAnalysis +
                             std::string("[UNRESOLVED_COLUMN.WITHOUT_SUGGESTION] A column or function parameter "
                                         "with name ") +
                             QuotedParts(message.substr(column.size())) + " cannot be resolved."};
    }
    // SQLite: near "word": syntax error; incomplete input.
    const std::string_view near = "near \"";
    const std::size_t nearEnd = message.find("\": syntax error");
    if (StartsWith(message, near) && nearEnd != std::string_view::npos)
    {
        return {"42601", kParse + std::string("[PARSE_SYNTAX_ERROR] Syntax error at or near '") +
                             std::string(message.substr(near.size(), nearEnd - near.size())) + "'"};
    }
    if (message == "incomplete input")
    {
        return {"42601", kParse + std::string("[PARSE_SYNTAX_ERROR] Syntax error at or near end of input")};
    }
    // The server's own functions refuse a wrong number of arguments in
    // Spark's words already.
    if (StartsWith(message, "[WRONG_NUM_ARGS."))
    {
        return {"42605", kAnalysis + sqliteMessage};
    }
    // The server's own refusals, worded as Spark's are already.
    static const std::pair<std::string_view, const char*> kRuntimeClasses[] = {
        {"[EXCEED_LIMIT_LENGTH] ", "54006"},
        {"[NULL_MAP_KEY] ", "2200E"},
        {"[DUPLICATED_MAP_KEY] ", "23505"},
        {"[INVALID_INDEX_OF_ZERO] ", "22003"},
    };
    for (const auto& [head, sqlState] : kRuntimeClasses)
    {
        if (StartsWith(message, head))
        {
            return {sqlState, kRuntime + sqliteMessage};
        }
    }
    if (StartsWith(message, "[SCALAR_SUBQUERY_TOO_MANY_ROWS] "))
    {
        return {"21000", "org.apache.spark.SparkException: " + sqliteMessage};
    }
    if (StartsWith(message, "[NUMERIC_VALUE_OUT_OF_RANGE] "))
    {
        return {"22003", kArithmetic + sqliteMessage};
    }
    const std::string_view schema = "Database '";
    const std::size_t schemaEnd = message.rfind("' not found");
    if (StartsWith(message, schema) && schemaEnd != std::string_view::npos &&
        schemaEnd + std::string_view("' not found").size() == message.size())
    {
        return {"42704", kAnalysis + std::string("[SCHEMA_NOT_FOUND] The schema `") +
                             std::string(message.substr(schema.size(), schemaEnd - schema.size())) +
                             "` cannot be found. Verify the spelling and correctness of the schema and catalog."};
    }
    // A statement of Hive's that Spark's parser knows only to refuse; that
    // refusal has no SQLSTATE.
    if (StartsWith(message, "Operation not allowed: "))
    {
        return {"", kParse + sqliteMessage};
    }
    return {"42000", kAnalysis + sqliteMessage};
}

} // namespace FerrowTestServer
