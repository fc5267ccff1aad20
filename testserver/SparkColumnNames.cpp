#include "SparkColumnNames.h"

#include "SparkCasts.h"
#include "SparkFormatFunctions.h"
#include "SparkFunctions.h"
#include "SparkTime.h"
#include "TextUtilities.h"

#include <functional>
#include <map>
#include <vector>

namespace FerrowTestServer {

namespace {

using Arguments = std::vector<std::string>;

// Where the quoted text opening at `at` ends (after its closer; a doubled
// closer stands for itself).
std::size_t AfterQuoted(const std::string& text, std::size_t at)
{
    const char closer = CloserOf(text[at]);
    std::size_t end = at + 1;
    for (;;)
    {
        end = text.find(closer, end);
        if (end == std::string::npos)
        {
            return text.size();
        }
        if (end + 1 < text.size() && text[end + 1] == closer && closer != ']')
        {
            end += 2;
            continue;
        }
        return end + 1;
    }
}

// The parenthesis that closes the one opening at `open`; npos when none.
std::size_t ClosingParenthesis(const std::string& text, std::size_t open)
{
    int depth = 0;
    for (std::size_t at = open; at < text.size();)
    {
        if (IsQuote(text[at]))
        {
            at = AfterQuoted(text, at);
            continue;
        }
        depth += text[at] == '(' ? 1 : text[at] == ')' ? -1 : 0;
        if (depth == 0)
        {
            return at;
        }
        ++at;
    }
    return std::string::npos;
}

Arguments SplitArguments(const std::string& text)
{
    Arguments arguments;
    if (TrimText(text).empty())
    {
        return arguments;
    }
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();)
    {
        if (IsQuote(text[at]))
        {
            at = AfterQuoted(text, at);
            continue;
        }
        depth += text[at] == '(' ? 1 : text[at] == ')' ? -1 : 0;
        if (depth == 0 && text[at] == ',')
        {
            arguments.push_back(TrimText(text.substr(start, at - start)));
            start = at + 1;
        }
        ++at;
    }
    arguments.push_back(TrimText(text.substr(start)));
    return arguments;
}

std::string Unquoted(const std::string& literal)
{
    return literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\''
               ? literal.substr(1, literal.size() - 2)
               : literal;
}

using Form = std::function<std::string(const Arguments&)>;

// Each call the shim writes, by its name in upper case, with the number of
// arguments it takes and the text Spark names the form it stands for with.
struct Reversal
{
    std::size_t minimum;
    std::size_t maximum;
    Form form;
};

const std::map<std::string, Reversal>& Reversals()
{
    static const std::map<std::string, Reversal> reversals = {
        {UpperText(kDateLiteral), {1, 1, [](const Arguments& a) { return "DATE " + a[0]; }}},
        {UpperText(kTimestampLiteral), {1, 1, [](const Arguments& a) { return "TIMESTAMP " + a[0]; }}},
        {"SPARK_INTERVAL", {2, 2, [](const Arguments& a) { return "INTERVAL " + a[0] + " " + Unquoted(a[1]); }}},
        {"SPARK_INTERVAL_OPERAND",
         {2, 2, [](const Arguments& a) { return "INTERVAL " + a[0] + " " + Unquoted(a[1]); }}},
        {UpperText(kCastToDate), {1, 1, [](const Arguments& a) { return "CAST(" + a[0] + " AS DATE)"; }}},
        {UpperText(kCastToTimestamp), {1, 1, [](const Arguments& a) { return "CAST(" + a[0] + " AS TIMESTAMP)"; }}},
        {"SPARK_DATETIME_ADD",
         {3, 3,
          [](const Arguments& a) { return a[0] + (a[2].rfind('-', 0) == 0 ? " - " : " + ") + a[1]; }}},
        {UpperText(kCurrentTimestamp), {0, 0, [](const Arguments&) { return std::string("current_timestamp()"); }}},
        {UpperText(kCurrentDate), {0, 0, [](const Arguments&) { return std::string("current_date()"); }}},
        {UpperText(kIntegralDivide), {2, 2, [](const Arguments& a) { return "(" + a[0] + " div " + a[1] + ")"; }}},
        {UpperText(kCastToNumber), {2, 2, [](const Arguments& a) { return a[0]; }}},
        {UpperText(kOverlay),
         {3, 4,
          [](const Arguments& a) {
              return "overlay(" + a[0] + ", " + a[1] + ", " + a[2] + ", " + (a.size() > 3 ? a[3] : "-1") + ")";
          }}},
        {"SPARK_DOUBLE", {1, 1, [](const Arguments& a) { return Unquoted(a[0]); }}},
        {"SPARK_EXTRACT",
         {2, 2, [](const Arguments& a) { return "extract(" + Unquoted(a[0]) + " FROM " + a[1] + ")"; }}},
    };
    return reversals;
}

} // namespace

std::string SparkColumnName(const std::string& sqliteName)
{
    if (UpperText(sqliteName).find("SPARK_") == std::string::npos)
    {
        return sqliteName;
    }
    std::string out;
    for (std::size_t at = 0; at < sqliteName.size();)
    {
        const char c = sqliteName[at];
        if (IsQuote(c))
        {
            const std::size_t end = AfterQuoted(sqliteName, at);
            out += sqliteName.substr(at, end - at);
            at = end;
            continue;
        }
        if (!IsWordChar(c) || (at > 0 && IsWordChar(sqliteName[at - 1])))
        {
            out += c;
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < sqliteName.size() && IsWordChar(sqliteName[end]))
        {
            ++end;
        }
        const std::string word = sqliteName.substr(at, end - at);
        std::size_t open = end;
        while (open < sqliteName.size() && sqliteName[open] == ' ')
        {
            ++open;
        }
        const auto reversal = Reversals().find(UpperText(word));
        const std::size_t close = (reversal != Reversals().end() && open < sqliteName.size() &&
                                   sqliteName[open] == '(')
                                      ? ClosingParenthesis(sqliteName, open)
                                      : std::string::npos;
        if (close == std::string::npos)
        {
            out += word;
            at = end;
            continue;
        }
        Arguments arguments = SplitArguments(sqliteName.substr(open + 1, close - open - 1));
        if (arguments.size() < reversal->second.minimum || arguments.size() > reversal->second.maximum)
        {
            out += word;
            at = end;
            continue;
        }
        for (std::string& argument : arguments)
        {
            argument = SparkColumnName(argument);
        }
        out += reversal->second.form(arguments);
        at = close + 1;
    }
    return out;
}

} // namespace FerrowTestServer
