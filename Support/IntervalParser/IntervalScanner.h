#pragma once

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace Support {

enum IntervalTokenKind
{
    INTERVAL_TOKEN_END,       // the end of the text
    INTERVAL_TOKEN_INTERVAL,  // keywords, in any letter case
    INTERVAL_TOKEN_YEAR,
    INTERVAL_TOKEN_MONTH,
    INTERVAL_TOKEN_DAY,
    INTERVAL_TOKEN_HOUR,
    INTERVAL_TOKEN_MINUTE,
    INTERVAL_TOKEN_SECOND,
    INTERVAL_TOKEN_TO,
    INTERVAL_TOKEN_VALUE,     // a single-quoted string, quotes included
    INTERVAL_TOKEN_NUMBER,    // a run of decimal digits
    INTERVAL_TOKEN_EOL,       // a line feed
    INTERVAL_TOKEN_CHAR       // any other single character, punctuation included
};

struct IntervalToken
{
    IntervalTokenKind m_kind;

    // The matched text (not NUL-terminated).
    const char* m_text;
    size_t m_length;

    // For INTERVAL_TOKEN_NUMBER: the value, valid only when it fit in 32
    // signed bits (m_isNumberInRange).
    int32_t m_number;
    bool m_isNumberInRange;

    bool IsChar(char in_char) const { return INTERVAL_TOKEN_CHAR == m_kind && in_char == m_text[0]; }
};

// The tokens of an interval literal, read one at a time from a NUL-terminated
// text by longest match (an earlier rule winning a tie). A keyword needs no
// separator after it: "YEARS" is YEAR followed by the character S. Blanks and
// tabs between tokens are skipped. Reading never fails: a character that
// belongs to no token comes back as a one-character token.
class IntervalScanner
{
public:
    IntervalScanner() : m_position(nullptr) {}

    // The text is borrowed; it must outlive the reads.
    void SetInput(const char* in_text) { m_position = in_text; }

    void ClearInput() { m_position = nullptr; }

    IntervalToken Next();

private:
    const char* m_position;
};

} // namespace Support
} // namespace Tavro
