#include "DSI/DSIPatternUtilities.h"

#include "Support/Tavro.h"

#include <cstring>
#include <vector>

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

// Dynamic programming over (text position, pattern position), text from its
// end towards its start. matches[j] says whether the text from the current
// position matches the pattern from j; anyFrom[j] whether some text position
// from the current one up to the last byte does, which is what a '%' before j
// needs. Two rows of each suffice.
bool DSIPatternUtilities::LikeCompare(const char* in_text, const char* in_pattern, const char* in_escape)
{
    TAVRO_ASSERT(in_text);
    TAVRO_ASSERT(in_pattern);

    const char escape = in_escape ? in_escape[0] : '\0';
    const size_t textLength = std::strlen(in_text);
    const size_t patternLength = std::strlen(in_pattern);

    std::vector<PatternToken> tokens;
    tokens.reserve(patternLength);
    for (size_t j = 0; j < patternLength; ++j)
    {
        tokens.push_back(ReadToken(in_pattern, j, escape));
    }

    std::vector<char> nextMatches(patternLength + 1);
    std::vector<char> nextAnyFrom(patternLength + 1, 0);
    std::vector<char> matches(patternLength + 1);
    std::vector<char> anyFrom(patternLength + 1);

    for (size_t j = 0; j <= patternLength; ++j)
    {
        nextMatches[j] = MatchesEmptyText(in_pattern, j, patternLength);
    }

    bool restIsSpaces = true;
    for (size_t i = textLength; i-- > 0;)
    {
        restIsSpaces = restIsSpaces && (' ' == in_text[i]);
        matches[patternLength] = restIsSpaces;
        anyFrom[patternLength] = 0;

        for (size_t j = patternLength; j-- > 0;)
        {
            const PatternToken& token = tokens[j];
            bool match = false;
            switch (token.m_kind)
            {
            case PatternToken::ANY_RUN:
                match = (token.m_next == patternLength) || anyFrom[token.m_next];
                break;
            case PatternToken::ANY_ONE:
                match = nextMatches[token.m_next];
                break;
            case PatternToken::LITERAL:
                match = (token.m_literal == in_text[i]) && nextMatches[token.m_next];
                break;
            }
            matches[j] = match;
            anyFrom[j] = match || nextAnyFrom[j];
        }

        matches.swap(nextMatches);
        anyFrom.swap(nextAnyFrom);
    }
    return nextMatches[0];
}

} // namespace DSI
} // namespace Tavro
