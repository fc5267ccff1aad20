// A light tokenizer of statement text and the helpers that copy its tokens
// into a new text. It knows white space, quotes and parentheses only, no SQL
// grammar: enough to split an INSERT ... SELECT and to rewrite a CREATE
// TABLE ... AS SELECT without the SQL engine. Narrow (byte) text throughout.
#pragma once

#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace Drune {

struct DruneToken
{
    enum Type : int32_t
    {
        WORD = 0,
        QUOTED_IDENTIFIER = 1,
        STRING_LITERAL = 2,
        OPEN_PAREN = 3,
        CLOSE_PAREN = 4
    };

    // Inside the tokenized text, which must outlive the token; quotes
    // included in the length.
    const char* m_text;
    size_t m_length;
    int32_t m_type;
    DruneToken* m_previous;
    DruneToken* m_next;
};

typedef Support::AutoVector<DruneToken> DruneTokens;
typedef DruneTokens::iterator DruneTokenIter;

// Tab, line feed, vertical tab, form feed, carriage return or blank.
inline bool IsQueryWhiteSpace(char in_char)
{
    return ' ' == in_char || ('\t' <= in_char && in_char <= '\r');
}

// Appends the tokens of [in_first, in_last] (in_last inclusive) in text
// order, linked both ways.
void Tokenize(const char* in_first, const char* in_last, DruneTokens& io_tokens);

// Whether a token of the text satisfies the predicate (a const DruneToken*).
template <class Predicate>
bool HoldsToken(const std::string& in_text, Predicate in_predicate)
{
    if (in_text.empty())
    {
        return false;
    }
    DruneTokens tokens;
    Tokenize(in_text.data(), in_text.data() + in_text.size() - 1, tokens);
    for (const DruneToken* token : tokens)
    {
        if (in_predicate(token))
        {
            return true;
        }
    }
    return false;
}

// The text holds a parameter marker outside its literals and quoted names:
// the server takes none, so such a text can only run translated.
bool HoldsParameterMarker(const std::string& in_text);

// The text holds an ODBC escape clause (a brace and one of the escape
// keywords, outside quotes): the server reads none, so such a text can only
// run translated.
bool HoldsOdbcEscape(const std::string& in_text);

// The token's length equals the keyword's and each byte is the keyword's
// upper- or lower-case byte at its position.
bool IsKeyword(const DruneToken* in_token, const char* in_upper, const char* in_lower);

// Writes the current token (a quoted identifier between backquotes), then
// one blank when white space follows it in the text; advances and answers
// whether tokens remain.
bool AddTokenToQuery(DruneTokenIter& io_current, const char* in_last, std::string& io_query, DruneTokenIter in_end);

// On an opening parenthesis: writes the group, without its parentheses
// where they are redundant (doubled, or around a join group of a FROM
// clause), and leaves the iterator after the closing parenthesis.
void GenerateToClosingParen(DruneTokenIter& io_current, DruneTokenIter in_end, const char* in_last,
                            std::string& io_query, std::vector<DruneToken*>& io_openParens);

// Whether the token after in_token ends a FROM clause (none, WHERE, GROUP,
// HAVING, ORDER or LIMIT).
bool IsEndOfFromClause(const DruneToken* in_token);

} // namespace Drune
} // namespace Tavro
