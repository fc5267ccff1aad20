/*
 * Splits a statement text into linked tokens and rebuilds or searches text with them, without a
 * parse tree. Tokens point into the caller's text instead of copying it, so that text must outlive
 * them. The generating functions move an iterator along the tokens and append to a query string,
 * turning quoted identifiers into backquoted ones and dropping parentheses that the neighbouring
 * tokens show to be redundant. The searches look only at word tokens, so a marker or brace inside
 * a literal or a quoted identifier does not count.
 */
#include "driver/DataEngine/DruneQueryTokens.h"

#include "driver/Core/DruneConstants.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <strings.h>

namespace Tavro {
namespace Drune {

namespace {

// Both spellings must have the same length, as IsKeyword reads them with one index.
struct Keyword
{
    const char* m_upper;
    const char* m_lower;
};

// The keywords after which a FROM clause is over.
const Keyword FROM_CLAUSE_ENDS[] = {
    {WHERE_UCASE, WHERE_LCASE}, {GROUP_UCASE, GROUP_LCASE}, {HAVING_UCASE, HAVING_LCASE},
    {ORDER_UCASE, ORDER_LCASE}, {LIMIT_UCASE, LIMIT_LCASE},
};

// The keywords that may follow a join group of a FROM clause besides its
// end.
const Keyword JOIN_GROUP_FOLLOWERS[] = {
    {LEFT_UCASE, LEFT_LCASE}, {RIGHT_UCASE, RIGHT_LCASE}, {FULL_UCASE, FULL_LCASE},
    {CROSS_UCASE, CROSS_LCASE}, {INNER_UCASE, INNER_LCASE}, {JOIN_UCASE, JOIN_LCASE},
};

// A null token matches nothing, so callers may pass the neighbour of the last token unchecked.
template <size_t N>
bool IsAnyKeyword(const DruneToken* in_token, const Keyword (&in_keywords)[N])
{
    for (const Keyword& keyword : in_keywords)
    {
        if (IsKeyword(in_token, keyword.m_upper, keyword.m_lower))
        {
            return true;
        }
    }
    return false;
}

// Commas and operators do not end a word: a=?,b is one token. Searches inside words must therefore
// scan the whole token.
bool EndsWord(char in_char)
{
    return IsQueryWhiteSpace(in_char) || '"' == in_char || '\'' == in_char || '(' == in_char || ')' == in_char ||
           '[' == in_char || '`' == in_char;
}

// The position after a quoted token opened at in_first and closed by
// in_close, where a doubled closing character stands for one; the end of
// the text when it is never closed.
const char* SkipQuoted(const char* in_first, const char* in_end, char in_close)
{
    const char* position = in_first + 1;
    while (position < in_end)
    {
        if (in_close == *position)
        {
            // The bound is tested first, so a quote that is the last character is not compared
            // with what lies beyond the text. In 'a''b' the middle pair is stepped over and the
            // result is the position after the sixth character.
            if (position + 1 < in_end && in_close == position[1])
            {
                position += 2;
                continue;
            }
            return position + 1;
        }
        ++position;
    }
    return in_end;
}

char ClosingQuote(char in_open)
{
    return '[' == in_open ? ']' : in_open;
}

// The identifier between backquotes: the doubling of its own quote undone
// and every backquote doubled, so that it names the same column.
void AppendBackquoted(const DruneToken& in_token, std::string& io_query)
{
    const char close = ClosingQuote(in_token.m_text[0]);
    // An identifier left open at the end of the text has no closing quote.
    const char* last = in_token.m_text + in_token.m_length;
    // A lone opening quote has length 1, and without the length test it could be taken for its own
    // closing quote.
    if (in_token.m_length >= 2 && close == last[-1])
    {
        --last;
    }
    io_query += DRUNE_IDENTIFIER_QUOTE_CHAR;
    for (const char* position = in_token.m_text + 1; position < last; ++position)
    {
        // The first of a doubled pair is skipped and the second written, so [a]]b] yields a]b
        // between the backquotes. A doubled backquote is first reduced to one here and then
        // doubled again below.
        if (close == *position && position + 1 < last && close == position[1])
        {
            ++position;
        }
        if ('`' == *position)
        {
            io_query += '`';
        }
        io_query += *position;
    }
    io_query += DRUNE_IDENTIFIER_QUOTE_CHAR;
}

// Doubled parentheses, or a join group right after FROM or JOIN that the
// FROM clause's end or a join keyword follows.
bool IsRedundantGroup(const DruneToken* in_before, const DruneToken* in_close)
{
    const DruneToken* after = in_close->m_next;
    if (nullptr == in_before)
    {
        return false;
    }
    // In ((a)) the inner pair goes and the outer stays. In ((a) OR (b)) a word follows the first
    // inner group, so that group keeps its parentheses.
    if (DruneToken::OPEN_PAREN == in_before->m_type)
    {
        return nullptr != after && DruneToken::CLOSE_PAREN == after->m_type;
    }
    if (!IsKeyword(in_before, FROM_UCASE, FROM_LCASE) && !IsKeyword(in_before, JOIN_UCASE, JOIN_LCASE))
    {
        return false;
    }
    // An alias is neither an end nor a join keyword, so FROM (SELECT a FROM t) x keeps its
    // parentheses.
    return IsEndOfFromClause(in_close) || IsAnyKeyword(after, JOIN_GROUP_FOLLOWERS);
}

// The keywords that open an ODBC escape clause after its brace; a procedure
// call's may open with its result marker.
bool IsEscapeKeyword(const char* in_word, size_t in_length)
{
    static const char* const KEYWORDS[] = {"fn", "d", "t", "ts", "oj", "call", "escape", "interval", "guid"};
    if (in_length > 0 && '?' == in_word[0])
    {
        return true;
    }
    return std::any_of(std::begin(KEYWORDS), std::end(KEYWORDS), [&](const char* in_keyword) {
        // Comparing lengths first keeps t from matching ts, and bounds the comparison, as the word
        // is not null-terminated.
        return (std::strlen(in_keyword) == in_length) && (0 == strncasecmp(in_keyword, in_word, in_length));
    });
}

} // namespace

// in_last is the last character itself, not the position after it. The tokens are appended to
// io_tokens, which owns them, and their links start anew with each call.
void Tokenize(const char* in_first, const char* in_last, DruneTokens& io_tokens)
{
    const char* const end = in_last + 1;
    DruneToken* previous = nullptr;
    const char* position = in_first;
    while (position < end)
    {
        if (IsQueryWhiteSpace(*position))
        {
            ++position;
            continue;
        }
        // At least one character is always consumed, so the loop moves on even at a character that
        // would end a word.
        const char* tokenEnd = position + 1;
        int32_t type = DruneToken::WORD;
        switch (*position)
        {
        case '\'':
            type = DruneToken::STRING_LITERAL;
            tokenEnd = SkipQuoted(position, end, '\'');
            break;
        case '"':
        case '`':
        case '[':
            type = DruneToken::QUOTED_IDENTIFIER;
            tokenEnd = SkipQuoted(position, end, ClosingQuote(*position));
            break;
        case '(':
            type = DruneToken::OPEN_PAREN;
            break;
        case ')':
            type = DruneToken::CLOSE_PAREN;
            break;
        default:
            while (tokenEnd < end && !EndsWord(*tokenEnd))
            {
                ++tokenEnd;
            }
            break;
        }
        Support::AutoPtr<DruneToken> token(
            new DruneToken{position, static_cast<size_t>(tokenEnd - position), type, previous, nullptr});
        io_tokens.TakeOwnership(token.Detach());
        if (previous)
        {
            // The last token's m_next stays null, which IsEndOfFromClause takes as the end of the
            // clause.
            previous->m_next = io_tokens.back();
        }
        previous = io_tokens.back();
        position = tokenEnd;
    }
}

bool IsKeyword(const DruneToken* in_token, const char* in_upper, const char* in_lower)
{
    if (nullptr == in_token)
    {
        return false;
    }
    size_t i = 0;
    for (; '\0' != in_upper[i]; ++i)
    {
        // Each character may match either spelling, so mixed case such as Where is accepted.
        if (i >= in_token->m_length || (in_upper[i] != in_token->m_text[i] && in_lower[i] != in_token->m_text[i]))
        {
            return false;
        }
    }
    // Without the length test FROM would also match the start of a longer word.
    return i == in_token->m_length;
}

bool AddTokenToQuery(DruneTokenIter& io_current, const char* in_last, std::string& io_query, DruneTokenIter in_end)
{
    const DruneToken& token = **io_current;
    if (DruneToken::QUOTED_IDENTIFIER == token.m_type)
    {
        AppendBackquoted(token, io_query);
    }
    else
    {
        io_query.append(token.m_text, token.m_length);
    }
    const char* after = token.m_text + token.m_length;
    // A run of white space becomes one space. The bound keeps the last token from reading past the
    // text.
    if (after <= in_last && IsQueryWhiteSpace(*after))
    {
        io_query += ' ';
    }
    ++io_current;
    return io_current != in_end;
}

// Expects io_current on an opening parenthesis and leaves it after the matching closing one, or at
// the end. The group is built apart, because whether its parentheses stay is known only at the
// closing one.
void GenerateToClosingParen(DruneTokenIter& io_current, DruneTokenIter in_end, const char* in_last,
                            std::string& io_query, std::vector<DruneToken*>& io_openParens)
{
    io_openParens.push_back(*io_current);
    ++io_current;
    std::string group;
    while (io_current != in_end && DruneToken::CLOSE_PAREN != (*io_current)->m_type)
    {
        if (DruneToken::OPEN_PAREN == (*io_current)->m_type)
        {
            GenerateToClosingParen(io_current, in_end, in_last, group, io_openParens);
        }
        else
        {
            AddTokenToQuery(io_current, in_last, group, in_end);
        }
    }
    if (io_current == in_end)
    {
        // Unclosed: its opening parenthesis is dropped.
        io_openParens.pop_back();
        io_query += group;
        return;
    }
    // Nested calls have popped their own entries, so the back is this group's parenthesis. For
    // ((a)) the inner call yields "a " and the outer one "(a ) ".
    if (IsRedundantGroup(io_openParens.back()->m_previous, *io_current))
    {
        group += ' ';
    }
    else
    {
        group = "(" + group + ") ";
    }
    io_openParens.pop_back();
    ++io_current;
    io_query += group;
}

bool IsEndOfFromClause(const DruneToken* in_token)
{
    return nullptr == in_token->m_next || IsAnyKeyword(in_token->m_next, FROM_CLAUSE_ENDS);
}

bool HoldsParameterMarker(const std::string& in_text)
{
    // Spares texts without the character the work of being tokenized; the search below decides the
    // rest.
    if (std::string::npos == in_text.find('?'))
    {
        return false;
    }
    return HoldsToken(in_text, [](const DruneToken* in_token) {
        return (DruneToken::WORD == in_token->m_type) &&
               (nullptr != std::memchr(in_token->m_text, '?', in_token->m_length));
    });
}

bool HoldsOdbcEscape(const std::string& in_text)
{
    if (std::string::npos == in_text.find('{'))
    {
        return false;
    }
    return HoldsToken(in_text, [](const DruneToken* in_token) {
        if ((DruneToken::WORD != in_token->m_type) || ('{' != in_token->m_text[0]))
        {
            return false;
        }
        // "{fn" as one word, or "{" and then the keyword.
        const DruneToken* word = in_token;
        size_t offset = 1;
        if ((1 == in_token->m_length) && (nullptr != in_token->m_next) &&
            (DruneToken::WORD == in_token->m_next->m_type))
        {
            word = in_token->m_next;
            offset = 0;
        }
        // For {fn this passes two characters from offset 1, for { fn the whole next word. A lone
        // brace with no word after it leaves length 0, which matches no keyword.
        return IsEscapeKeyword(word->m_text + offset, word->m_length - offset);
    });
}

} // namespace Drune
} // namespace Tavro
