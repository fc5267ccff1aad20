#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>

struct URegularExpression;

namespace Tavro {
namespace Support {

// One compiled ICU regular expression. A constructed object always holds a
// usable expression; a bad pattern raises SupportException "ICUError" with
// the ICU call and ICU's name of the status (out of memory raises
// std::bad_alloc). Owners usually keep one as a process-lifetime static.
//
// Matching is bounded: a subject can come from outside, and a pattern with
// nested repetition (such as "(a+)+$") backtracks exponentially on a subject
// it fails to match. Every match runs under a time limit in ICU match-engine
// steps (deterministic, independent of the machine's speed); exceeding it
// raises "ICUError" with "U_REGEX_TIME_OUT" instead of hanging. ICU's default
// bound of the backtrack stack applies too ("U_REGEX_STACK_OVERFLOW").
//
// The matching operations are const and may run on several threads at once:
// each works on its own clone of the compiled expression.
class SafeRegex
{
public:
    // Ample for the driver's patterns on any reasonable subject (a linear
    // match over 100000 characters takes a small part of it), while a runaway
    // match ends after a fraction of a second (about 0.2 s on current x86-64).
    static constexpr int32_t DEFAULT_TIME_LIMIT = 1000;

    // in_flags are ICU's UREGEX_* bits, passed unchanged (the driver uses 0
    // and 14: case-insensitive, comments, multi-line). in_timeLimit must be
    // positive.
    SafeRegex(const char* in_pattern, unsigned int in_flags, int32_t in_timeLimit = DEFAULT_TIME_LIMIT);

    ~SafeRegex();

    SafeRegex(const SafeRegex&) = delete;
    SafeRegex& operator=(const SafeRegex&) = delete;

    // True when the whole subject matches. A null subject is matched as empty.
    bool Matches(const tavro_wstring& in_subject) const;

    // Searches the subject from io_start (a code-unit index within the
    // subject); on a match stores its start and length and returns true.
    bool Find(const tavro_wstring& in_subject, int32_t& io_start, int32_t& out_length) const;

    // The subject with every non-overlapping match replaced. In the
    // replacement "$n" stands for group n and "\\" escapes the next character
    // (ICU's rules).
    tavro_wstring ReplaceAll(const tavro_wstring& in_subject, const tavro_wstring& in_replacement) const;

    int32_t GetTimeLimit() const { return m_timeLimit; }

private:
    URegularExpression* m_regex;
    int32_t m_timeLimit;
};

} // namespace Support
} // namespace Tavro
