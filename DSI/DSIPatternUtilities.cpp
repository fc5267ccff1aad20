#include "DSI/DSIPatternUtilities.h"

#include "Support/Tavro.h"

#include <cstring>

namespace Tavro {
namespace DSI {

namespace {

// One element of a search pattern, read at a pattern position.
struct PatternToken
{
    enum Kind
    {
        ANY_RUN, // a run of '%'
        ANY_ONE, // '_'
        LITERAL  // one byte that must equal the text byte
    };

    Kind m_kind;
    char m_literal;
    size_t m_next; // the pattern position after the token
};

bool IsEscapable(char in_char, char in_escape)
{
    return ('%' == in_char) || ('_' == in_char) || (in_escape == in_char);
}

// The escape character is looked at first, so an escape character of '%' or
// '_' loses its wildcard meaning.
PatternToken ReadToken(const char* in_pattern, size_t in_position, char in_escape)
{
    const char current = in_pattern[in_position];
    if (('\0' != in_escape) && (in_escape == current))
    {
        const char next = in_pattern[in_position + 1];
        if (('\0' != next) && IsEscapable(next, in_escape))
        {
            return PatternToken{PatternToken::LITERAL, next, in_position + 2};
        }
        return PatternToken{PatternToken::LITERAL, current, in_position + 1};
    }
    if ('%' == current)
    {
        size_t end = in_position;
        while ('%' == in_pattern[end])
        {
            ++end;
        }
        return PatternToken{PatternToken::ANY_RUN, '\0', end};
    }
    if ('_' == current)
    {
        return PatternToken{PatternToken::ANY_ONE, '\0', in_position + 1};
    }
    return PatternToken{PatternToken::LITERAL, current, in_position + 1};
}

bool RestIsSpaces(const char* in_text)
{
    while (' ' == *in_text)
    {
        ++in_text;
    }
    return '\0' == *in_text;
}

// Whether an exhausted text matches the pattern from a position: only a run
// of '%' (whatever the escape character) may remain.
bool MatchesEmptyText(const char* in_pattern, size_t in_position, size_t in_patternLength)
{
    while ((in_position < in_patternLength) && ('%' == in_pattern[in_position]))
    {
        ++in_position;
    }
    return in_position == in_patternLength;
}

} // namespace

// Greedy matching with one remembered '%': the text is matched against the
// pattern left to right; a '%' first matches nothing, and when the rest fails
// the last '%' seen takes one more byte and the rest is tried again. Earlier
// '%'s never need to change (the last one can absorb whatever they would have
// taken), so every text position is retried at most once per pattern
// position: time proportional to text times pattern length, no allocation.
// The end of the pattern matches when only spaces remain in the text.
bool DSIPatternUtilities::LikeCompare(const char* in_text, const char* in_pattern, const char* in_escape)
{
    TAVRO_ASSERT(in_text);
    TAVRO_ASSERT(in_pattern);

    const char escape = in_escape ? in_escape[0] : '\0';
    const size_t patternLength = std::strlen(in_pattern);

    size_t t = 0;
    size_t p = 0;
    bool hasRun = false;
    size_t afterRun = 0; // pattern position after the last '%' run
    size_t runStart = 0; // text position the last run's match ends at
    while ('\0' != in_text[t])
    {
        if (p == patternLength)
        {
            if (RestIsSpaces(in_text + t))
            {
                return true;
            }
        }
        else
        {
            const PatternToken token = ReadToken(in_pattern, p, escape);
            if (PatternToken::ANY_RUN == token.m_kind)
            {
                if (token.m_next == patternLength)
                {
                    return true;
                }
                hasRun = true;
                afterRun = token.m_next;
                runStart = t;
                p = token.m_next;
                continue;
            }
            if ((PatternToken::ANY_ONE == token.m_kind) || (token.m_literal == in_text[t]))
            {
                ++t;
                p = token.m_next;
                continue;
            }
        }
        if (!hasRun)
        {
            return false;
        }
        t = ++runStart;
        p = afterRun;
    }
    return MatchesEmptyText(in_pattern, p, patternLength);
}

} // namespace DSI
} // namespace Tavro
