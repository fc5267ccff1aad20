#include "IntervalScanner.h"

#include "Support/Tavro.h"

#include <limits>

namespace Tavro {
namespace Support {

namespace {

struct Keyword
{
    const char* m_upperCase;
    size_t m_length;
    IntervalTokenKind m_kind;
};

const Keyword KEYWORDS[] = {
    {"INTERVAL", 8, INTERVAL_TOKEN_INTERVAL},
    {"YEAR", 4, INTERVAL_TOKEN_YEAR},
    {"MONTH", 5, INTERVAL_TOKEN_MONTH},
    {"DAY", 3, INTERVAL_TOKEN_DAY},
    {"HOUR", 4, INTERVAL_TOKEN_HOUR},
    {"MINUTE", 6, INTERVAL_TOKEN_MINUTE},
    {"SECOND", 6, INTERVAL_TOKEN_SECOND},
    {"TO", 2, INTERVAL_TOKEN_TO},
};

// ASCII only: keywords must not depend on the process locale (a Turkish
// locale would not map "i" to "I").
char ToAsciiUpper(char in_char)
{
    return ('a' <= in_char && in_char <= 'z') ? static_cast<char>(in_char - 'a' + 'A') : in_char;
}

bool IsDigit(char in_char)
{
    return '0' <= in_char && in_char <= '9';
}

// No keyword is a prefix of another, so at most one matches.
const Keyword* MatchKeyword(const char* in_text)
{
    for (const Keyword& keyword : KEYWORDS)
    {
        size_t i = 0;
        while (i < keyword.m_length && ToAsciiUpper(in_text[i]) == keyword.m_upperCase[i])
        {
            ++i;
        }
        if (i == keyword.m_length)
        {
            return &keyword;
        }
    }
    return nullptr;
}

// The length of the longest quoted string at in_text (which starts with a
// quote): a quote, then characters other than a quote or pairs of quotes,
// then a quote. 0 when no closing quote follows.
size_t MatchQuotedString(const char* in_text)
{
    size_t longest = 0;
    size_t i = 1;
    while ('\0' != in_text[i])
    {
        if ('\'' != in_text[i])
        {
            ++i;
            continue;
        }
        // A quote here can close the string; a second one right after it can
        // also continue it as a pair, which gives a longer match if the
        // string closes later.
        longest = i + 1;
        if ('\'' != in_text[i + 1])
        {
            break;
        }
        i += 2;
    }
    return longest;
}

IntervalToken MakeToken(IntervalTokenKind in_kind, const char* in_text, size_t in_length)
{
    IntervalToken token;
    token.m_kind = in_kind;
    token.m_text = in_text;
    token.m_length = in_length;
    token.m_number = 0;
    token.m_isNumberInRange = false;
    return token;
}

// A digit run of any length; its value is kept only while it fits.
IntervalToken MakeNumberToken(const char* in_text)
{
    const int32_t max = std::numeric_limits<int32_t>::max();
    int32_t value = 0;
    bool inRange = true;
    size_t length = 0;
    for (; IsDigit(in_text[length]); ++length)
    {
        const int32_t digit = in_text[length] - '0';
        if (inRange && value > (max - digit) / 10)
        {
            inRange = false;
        }
        if (inRange)
        {
            value = value * 10 + digit;
        }
    }
    IntervalToken token = MakeToken(INTERVAL_TOKEN_NUMBER, in_text, length);
    token.m_number = inRange ? value : 0;
    token.m_isNumberInRange = inRange;
    return token;
}

} // namespace

IntervalToken IntervalScanner::Next()
{
    TAVRO_ASSERT(m_position);

    while (' ' == *m_position || '\t' == *m_position)
    {
        ++m_position;
    }

    const char* start = m_position;
    IntervalToken token;
    if ('\0' == *start)
    {
        return MakeToken(INTERVAL_TOKEN_END, start, 0);
    }
    if (const Keyword* keyword = MatchKeyword(start))
    {
        token = MakeToken(keyword->m_kind, start, keyword->m_length);
    }
    else if (IsDigit(*start))
    {
        token = MakeNumberToken(start);
    }
    else if ('\n' == *start)
    {
        token = MakeToken(INTERVAL_TOKEN_EOL, start, 1);
    }
    else if (const size_t quoted = ('\'' == *start) ? MatchQuotedString(start) : 0)
    {
        token = MakeToken(INTERVAL_TOKEN_VALUE, start, quoted);
    }
    else
    {
        token = MakeToken(INTERVAL_TOKEN_CHAR, start, 1);
    }
    m_position += token.m_length;
    return token;
}

} // namespace Support
} // namespace Tavro
