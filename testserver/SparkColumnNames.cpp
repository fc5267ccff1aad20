/*
 * Turns the text SQLite names a result column by back into what Spark would show. SparkColumnName
 * first restores the written divisions, then walks the name, copies quoted parts whole and looks
 * words up in the table that Reversals builds. A known word with a matched parenthesis and a
 * fitting number of arguments is replaced by its entry's form, after its arguments have gone
 * through SparkColumnName themselves. Other text passes through as it stands.
 */
#include "SparkColumnNames.h"

#include "SparkCasts.h"
#include "SparkCollections.h"
#include "SparkFormatFunctions.h"
#include "SparkFunctions.h"
#include "SparkTime.h"
#include "TextUtilities.h"

#include <functional>
#include <limits>
#include <optional>
#include <map>
#include <vector>

namespace FerrowTestServer {

namespace {

using Arguments = std::vector<std::string>;

std::string Unquoted(const std::string& literal)
{
    // The size test keeps a lone quote from counting as both ends.
    return literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\''
               ? literal.substr(1, literal.size() - 2)
               : literal;
}

// The interval literal as Spark writes it, its value in its fields.
std::string IntervalLiteralName(const Arguments& a)
{
    std::string text;
    // Leaves out the outer quotes and writes a doubled quote once by stepping over its second
    // half.
    for (std::size_t at = 1; at + 1 < a[0].size(); ++at)
    {
        text += a[0][at];
        at += a[0][at] == '\'' ? 1 : 0;
    }
    const std::string qualifier = Unquoted(a[1]);
    const std::optional<std::string> spark =
        IsQuote(a[0].front()) ? AnsiIntervalLiteral(text, qualifier) : std::nullopt;
    // A value that is not quoted, or that AnsiIntervalLiteral gives nothing for, keeps its own
    // words: 3 and 'DAY' become INTERVAL 3 DAY.
    return spark ? *spark : "INTERVAL " + a[0] + " " + qualifier;
}

// The arguments from `first` on, as a call lists them.
std::string Joined(const Arguments& arguments, std::size_t first)
{
    std::string joined;
    for (std::size_t at = first; at < arguments.size(); ++at)
    {
        joined += (at > first ? ", " : "") + arguments[at];
    }
    return joined;
}

constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

using Form = std::function<std::string(const Arguments&)>;

// Each call the shim writes, by its name in upper case, with the number of
// arguments it takes and the text Spark names the form it stands for with.
struct Reversal
{
    // SparkColumnName checks the count against these bounds before it calls `form`, so a form may
    // read its first `minimum` arguments without a test of its own; past that it has to ask for
    // the size, as overlay does.
    std::size_t minimum;
    std::size_t maximum;
    Form form;
};

const std::map<std::string, Reversal>& Reversals()
{
    // Built on the first call. The keys are upper case because words are looked up so. A numeric
    // cast gives only its first argument, as SQLite's CAST around it stays in the name:
    // CAST(spark_cast_number(x, 'INT') AS INT) becomes CAST(x AS INT). A typed array or map leaves
    // its type arguments out.
    static const std::map<std::string, Reversal> reversals = {
        {UpperText(kDateLiteral), {1, 1, [](const Arguments& a) { return "DATE " + a[0]; }}},
        {UpperText(kTimestampLiteral), {1, 1, [](const Arguments& a) { return "TIMESTAMP " + a[0]; }}},
        {"SPARK_INTERVAL", {2, 2, IntervalLiteralName}},
        {"SPARK_INTERVAL_OPERAND", {2, 2, IntervalLiteralName}},
        {UpperText(kCastToDate), {1, 1, [](const Arguments& a) { return "CAST(" + a[0] + " AS DATE)"; }}},
        {UpperText(kCastToTimestamp), {1, 1, [](const Arguments& a) { return "CAST(" + a[0] + " AS TIMESTAMP)"; }}},
        {"SPARK_DATETIME_ADD",
         {3, 3, [](const Arguments& a) { return a[0] + (a[2].rfind('-', 0) == 0 ? " - " : " + ") + a[1]; }}},
        {UpperText(kCurrentTimestamp), {0, 0, [](const Arguments&) { return std::string("current_timestamp()"); }}},
        {UpperText(kCurrentDate), {0, 0, [](const Arguments&) { return std::string("current_date()"); }}},
        {UpperText(kIntegralDivide), {2, 2, [](const Arguments& a) { return "(" + a[0] + " div " + a[1] + ")"; }}},
        {UpperText(kCastToNumber), {2, 2, [](const Arguments& a) { return a[0]; }}},
        {UpperText(kCastToString), {1, 2, [](const Arguments& a) { return "CAST(" + a[0] + " AS STRING)"; }}},
        {UpperText(kTypeOf), {1, 2, [](const Arguments& a) { return "typeof(" + a[0] + ")"; }}},
        {UpperText(kTypedArray), {1, kAnyCount, [](const Arguments& a) { return "array(" + Joined(a, 1) + ")"; }}},
        {UpperText(kTypedMap), {2, kAnyCount, [](const Arguments& a) { return "map(" + Joined(a, 2) + ")"; }}},
        {UpperText(kOverlay),
         {3, 4,
          [](const Arguments& a) {
              return "overlay(" + a[0] + ", " + a[1] + ", " + a[2] + ", " + (a.size() > 3 ? a[3] : "-1") + ")";
          }}},
        {UpperText(kReverseArray), {1, 1, [](const Arguments& a) { return "reverse(" + a[0] + ")"; }}},
        {UpperText(kElementAt), {2, 2, [](const Arguments& a) { return a[0] + "[" + a[1] + "]"; }}},
        {UpperText(kRegexMatch), {2, 2, [](const Arguments& a) { return "RLIKE(" + a[0] + ", " + a[1] + ")"; }}},
        {UpperText(kCaseBlindLike), {2, 2, [](const Arguments& a) { return "ilike(" + a[0] + ", " + a[1] + ")"; }}},
        {UpperText(kCastToTimestampNtz),
         {1, 1, [](const Arguments& a) { return "CAST(" + a[0] + " AS TIMESTAMP_NTZ)"; }}},
        {"SPARK_DOUBLE", {1, 1, [](const Arguments& a) { return Unquoted(a[0]); }}},
        {"SPARK_EXTRACT",
         {2, 2, [](const Arguments& a) { return "extract(" + Unquoted(a[0]) + " FROM " + a[1] + ")"; }}},
    };
    return reversals;
}

// The shim makes every "/" divide as a double by writing " * 1.0 " before
// it; the name has the division as it was written.
std::string WithWrittenDivisions(const std::string& name)
{
    static const std::string kWidening = " * 1.0 /";
    std::string out;
    for (std::size_t at = 0; at < name.size();)
    {
        // A quoted text that happens to hold * 1.0 / is the statement's own and is copied whole.
        if (IsQuote(name[at]))
        {
            const std::size_t end = TextAfterQuoted(name, at);
            out += name.substr(at, end - at);
            at = end;
            continue;
        }
        if (name.compare(at, kWidening.size(), kWidening) == 0)
        {
            out += '/';
            at += kWidening.size();
            continue;
        }
        out += name[at++];
    }
    return out;
}

} // namespace

std::string SparkColumnName(const std::string& sqliteName)
{
    // Runs before the test for SPARK_, since a name with nothing but a division also needs it. The
    // second call ends because each replacement shortens the name: a * 1.0 /b becomes a/b, where
    // nothing is left to replace.
    if (const std::string divided = WithWrittenDivisions(sqliteName); divided != sqliteName)
    {
        return SparkColumnName(divided);
    }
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
            const std::size_t end = TextAfterQuoted(sqliteName, at);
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
                                      ? CloseOfParenthesis(sqliteName, open)
                                      : std::string::npos;
        if (close == std::string::npos)
        {
            out += word;
            // Only the word is passed over, not what stands in its parentheses, so a known call
            // inside an unknown one is still found: upper(spark_typeof(x)) becomes
            // upper(typeof(x)).
            at = end;
            continue;
        }
        Arguments arguments = TopLevelArguments(sqliteName.substr(open + 1, close - open - 1));
        if (arguments.size() < reversal->second.minimum || arguments.size() > reversal->second.maximum)
        {
            out += word;
            at = end;
            continue;
        }
        // Inner calls are rewritten first, so spark_element_at(spark_array('INT', 1, 2), 0) has
        // the arguments array(1, 2) and 0 when its form joins them to array(1, 2)[0].
        for (std::string& argument : arguments)
        {
            argument = SparkColumnName(argument);
        }
        out += reversal->second.form(arguments);
        // The arguments are already in `out` through the form, so the scan goes on after the
        // closing parenthesis.
        at = close + 1;
    }
    return out;
}

} // namespace FerrowTestServer
