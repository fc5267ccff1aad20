/*
 * Rewrites calls whose result depends on the Spark types of their arguments, so that those types
 * reach SQLite as quoted text inside the call. WithTypedCalls hands the statement to a CallTyper
 * only when one of the names occurs in it. Rewrite walks the text and treats the arguments of a
 * call before the call itself; Typed then looks up the types and picks the new call. Where a type
 * comes back empty, the call keeps its name and arguments.
 */
#include "SparkTypedCalls.h"

#include "AggregateTypes.h"
#include "SparkCasts.h"
#include "SparkCollections.h"
#include "SparkTypes.h"
#include "TextUtilities.h"

#include <sqlite3.h>

namespace FerrowTestServer {

namespace {

using Arguments = std::vector<std::string>;

// Borrows the connection, which must outlive it, and keeps the text from PlainSelectFrom that goes
// with each type lookup.
class CallTyper
{
public:
    CallTyper(sqlite3* db, std::string from) : m_db(db), m_from(std::move(from)) {}

    std::string Rewrite(const std::string& text) const
    {
        std::string out;
        for (std::size_t at = 0; at < text.size();)
        {
            // Quoted text is copied whole, so a name or parenthesis inside a literal such as
            // 'map(1)' is not taken for a call.
            if (IsQuote(text[at]))
            {
                const std::size_t end = TextAfterQuoted(text, at);
                out += text.substr(at, end - at);
                at = end;
                continue;
            }
            // In t.map the m follows a dot and the a and p follow word characters, so a qualified
            // name is copied character by character and never typed.
            if (!IsWordChar(text[at]) || (at > 0 && (IsWordChar(text[at - 1]) || text[at - 1] == '.')))
            {
                out += text[at++];
                continue;
            }
            std::size_t end = at;
            while (end < text.size() && IsWordChar(text[end]))
            {
                ++end;
            }
            const std::string word = text.substr(at, end - at);
            std::size_t open = end;
            while (open < text.size() && text[open] == ' ')
            {
                ++open;
            }
            const std::size_t close = open < text.size() && text[open] == '(' && IsTyped(UpperText(word))
                                          ? CloseOfParenthesis(text, open)
                                          : std::string::npos;
            if (close == std::string::npos)
            {
                out += word;
                // Resumes right after the word, not behind the parenthesis, so calls nested in the
                // arguments of an untyped call are still visited.
                at = end;
                continue;
            }
            Arguments arguments = TopLevelArguments(text.substr(open + 1, close - open - 1));
            for (std::string& argument : arguments)
            {
                // Inner calls come first: in reverse(array(1, 2)) the type of the outer argument
                // is read from the already typed array call.
                argument = Rewrite(argument);
            }
            out += Typed(word, arguments);
            at = close + 1;
        }
        return out;
    }

private:
    static bool IsTyped(const std::string& upper)
    {
        return upper == "ARRAY" || upper == "MAP" || upper == UpperText(kTypeOf) || upper == UpperText(kCastToString) ||
               upper == "REVERSE";
    }

    std::string TypeOf(const std::string& expression) const
    {
        return SparkExpressionType(m_db, expression, m_from);
    }

    // The types of the arguments from `first` on, `step` apart, widened
    // together; VOID for none.
    std::string Widened(const Arguments& arguments, std::size_t first, std::size_t step) const
    {
        Arguments chosen;
        for (std::size_t at = first; at < arguments.size(); at += step)
        {
            chosen.push_back(arguments[at]);
        }
        // VOID stands for an empty list; an empty string means the types are unknown, and Typed
        // then leaves the call alone.
        return chosen.empty() ? "VOID" : SparkWidenedType(m_db, chosen, m_from);
    }

    std::string Typed(const std::string& word, const Arguments& arguments) const
    {
        const std::string upper = UpperText(word);
        if (upper == "ARRAY")
        {
            const std::string element = Widened(arguments, 0, 1);
            return element.empty() ? Call(word, {}, arguments) : Call(kTypedArray, {element}, arguments);
        }
        if (upper == "MAP")
        {
            if (arguments.size() % 2 != 0)
            {
                throw SqlError("[WRONG_NUM_ARGS.WITHOUT_SUGGESTION] The `map` requires 2n (n > 0) parameters but "
                               "the actual number is " +
                                   std::to_string(arguments.size()) +
                                   ". Please, refer to 'https://spark.apache.org/docs/latest/sql-ref-functions.html' "
                                   "for a fix.",
                               SQLITE_ERROR);
            }
            // Keys stand at even places, values at odd ones: map('a', 1, 'b', 2.5) widens 'a' with
            // 'b', then 1 with 2.5.
            const std::string key = Widened(arguments, 0, 2);
            const std::string value = Widened(arguments, 1, 2);
            return key.empty() || value.empty() ? Call(word, {}, arguments)
                                                : Call(kTypedMap, {key, value}, arguments);
        }
        // Any count but one leaves the type empty, which fails each test below and ends in the
        // plain call.
        const std::string type = arguments.size() == 1 ? TypeOf(arguments[0]) : std::string();
        if (upper == UpperText(kTypeOf) && !type.empty())
        {
            return CallTold(word, arguments, SparkTypeName(type));
        }
        if (upper == UpperText(kCastToString) && !type.empty() &&
            ParseDeclaredType(type).id == hive::TTypeId::BOOLEAN_TYPE)
        {
            return CallTold(word, arguments, "BOOLEAN");
        }
        // reverse() of an array reverses its elements, which its text alone
        // (a stored ARRAY column's) does not tell.
        if (upper == "REVERSE" && !type.empty() && ParseDeclaredType(type).id == hive::TTypeId::ARRAY_TYPE)
        {
            return Call(kReverseArray, {}, arguments);
        }
        // A DECIMAL cast to STRING keeps its scale's digits.
        if (upper == UpperText(kCastToString) && !type.empty() &&
            ParseDeclaredType(type).id == hive::TTypeId::DECIMAL_TYPE)
        {
            return CallTold(word, arguments, ParseDeclaredType(type).name);
        }
        return Call(word, {}, arguments);
    }

    // name(texts..., arguments...), the texts quoted.
    static std::string Call(const std::string& name, const Arguments& texts, const Arguments& arguments)
    {
        Arguments all;
        for (const std::string& text : texts)
        {
            all.push_back(QuoteLiteral(text));
        }
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::string call = name + "(";
        for (std::size_t at = 0; at < all.size(); ++at)
        {
            call += (at ? ", " : "") + all[at];
        }
        return call + ")";
    }

    // name(arguments..., 'text').
    static std::string CallTold(const std::string& name, const Arguments& arguments, const std::string& text)
    {
        // Takes off the closing parenthesis to append the text: f(x) becomes f(x, 'BOOLEAN'). The
        // call must already hold an argument, or the comma would come first.
        std::string call = Call(name, {}, arguments);
        call.pop_back();
        return call + ", " + QuoteLiteral(text) + ")";
    }

    sqlite3* m_db;
    std::string m_from;
};

} // namespace

std::string WithTypedCalls(sqlite3* db, const std::string& sql)
{
    // A cheap test that may also hit inside a literal or a longer word; Rewrite decides exactly. A
    // name added to IsTyped must be added here too, or a statement with only that call passes
    // unchanged.
    const std::string upper = UpperText(sql);
    const bool mayHold = upper.find("ARRAY") != std::string::npos || upper.find("MAP") != std::string::npos ||
                         upper.find(UpperText(kTypeOf)) != std::string::npos ||
                         upper.find(UpperText(kCastToString)) != std::string::npos ||
                         upper.find("REVERSE") != std::string::npos;
    return mayHold ? CallTyper(db, PlainSelectFrom(sql)).Rewrite(sql) : sql;
}

} // namespace FerrowTestServer
