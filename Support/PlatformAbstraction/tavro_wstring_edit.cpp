// tavro_wstring: editing in place, new strings (substrings, repeats, tokens)
// and regular expressions.
#include "Support/tavro_wstring.h"
#include "SharedUnicodeStringInline.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/SafeRegex.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <vector>

namespace Tavro
{
namespace Support
{

namespace
{

bool IsSpaceOrTab(UChar in_unit)
{
    return u' ' == in_unit || u'\t' == in_unit;
}

const icu::Locale& ToIcuLocale(tavro_wstring::Locale in_locale)
{
    switch (in_locale)
    {
        case tavro_wstring::LOCALE_DEFAULT:
            return icu::Locale::getDefault();
        case tavro_wstring::LOCALE_US:
            return icu::Locale::getUS();
        default:
            TAVRO_ABORT_INVALID_ENUM(in_locale);
    }
}

// Raises the regular-expression error for a failed ICU step; the pattern is
// the message's one parameter.
void CheckForICUError(UErrorCode in_status, const tavro_wstring& in_pattern)
{
    if (U_SUCCESS(in_status))
    {
        return;
    }
    TAVRO_TRACE(1, "ICURegexError = %s", u_errorName(in_status));
    TAVROTHROW(ErrorException(
        DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"ICURegexError", std::vector<tavro_wstring>{in_pattern}));
}

// Patterns and subjects can come from outside (queries, settings): a
// catastrophic pattern must fail with an error instead of holding the thread.
void LimitMatchTime(icu::RegexMatcher& io_matcher, const tavro_wstring& in_pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    io_matcher.setTimeLimit(SafeRegex::DEFAULT_TIME_LIMIT, status);
    CheckForICUError(status, in_pattern);
}

const icu::UnicodeString& TextOf(const tavro_wstring& in_text)
{
    static const icu::UnicodeString s_empty;
    return in_text.GetImpl() ? *in_text.GetImpl() : s_empty;
}

} // namespace

// Editing --------------------------------------------------------------------

tavro_wstring& tavro_wstring::Trim()
{
    if (m_string)
    {
        m_string->trim();
    }
    return *this;
}

tavro_wstring& tavro_wstring::LTrim()
{
    if (m_string)
    {
        const UChar* text = m_string->getBuffer();
        const int32_t length = m_string->length();
        int32_t start = 0;
        while (start < length && IsSpaceOrTab(text[start]))
        {
            ++start;
        }
        m_string->remove(0, start);
    }
    return *this;
}

tavro_wstring& tavro_wstring::RTrim()
{
    if (m_string)
    {
        const UChar* text = m_string->getBuffer();
        int32_t end = m_string->length();
        while (end > 0 && IsSpaceOrTab(text[end - 1]))
        {
            --end;
        }
        m_string->truncate(end);
    }
    return *this;
}

tavro_wstring& tavro_wstring::Replace(const tavro_wstring& in_from, const tavro_wstring& in_to)
{
    if (m_string && in_from.m_string && in_to.m_string)
    {
        m_string->findAndReplace(*in_from.m_string, *in_to.m_string);
    }
    return *this;
}

tavro_wstring& tavro_wstring::ToUpper(Locale in_locale)
{
    const icu::Locale& locale = ToIcuLocale(in_locale);
    if (m_string)
    {
        m_string->toUpper(locale);
    }
    return *this;
}

tavro_wstring& tavro_wstring::ToLower(Locale in_locale)
{
    const icu::Locale& locale = ToIcuLocale(in_locale);
    if (m_string)
    {
        m_string->toLower(locale);
    }
    return *this;
}

tavro_wstring& tavro_wstring::RegexReplace(
    const tavro_wstring& in_pattern,
    const tavro_wstring& in_replacement,
    unsigned int in_flags)
{
    if (!m_string || !in_pattern.m_string || !in_replacement.m_string)
    {
        return *this;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(*in_pattern.m_string, in_flags & TAVRO_REGEX_VALID_FLAGS, status);
    CheckForICUError(status, in_pattern);
    LimitMatchTime(matcher, in_pattern);
    matcher.reset(*m_string);
    // ICU's replaceAll drops a time-out of its inner search and returns a
    // partial result, so the search loop is run here where its status is seen.
    const bool firstOnly = 0 != (in_flags & TAVRO_REGEX_REPLACE_FIRST_ONLY);
    icu::UnicodeString result;
    while (matcher.find(status))
    {
        matcher.appendReplacement(result, *in_replacement.m_string, status);
        CheckForICUError(status, in_pattern);
        if (firstOnly)
        {
            break;
        }
    }
    CheckForICUError(status, in_pattern);
    matcher.appendTail(result);
    *m_string = std::move(result);
    return *this;
}

// New strings ----------------------------------------------------------------

tavro_wstring tavro_wstring::Substr(int32_t in_start, int32_t in_length) const
{
    tavro_wstring result;
    if (m_string)
    {
        const int32_t length = m_string->length();
        const int32_t start = std::min(std::max(in_start, 0), length);
        const int32_t count = std::min(std::max(in_length, 0), length - start);
        result.m_string.reset(new icu::UnicodeString(*m_string, start, count));
    }
    return result;
}

tavro_wstring tavro_wstring::Substr(int32_t in_start) const
{
    return Substr(in_start, GetLength());
}

tavro_wstring tavro_wstring::Repeat(unsigned long in_count) const
{
    if (!m_string)
    {
        return tavro_wstring();
    }
    const int32_t length = m_string->length();
    const int32_t byteCount =
        CheckedByteCount(MultiplySizes(static_cast<size_t>(length), static_cast<size_t>(in_count)));
    tavro_wstring result;
    UChar* out = result.GetWritableBuffer(byteCount);
    if (!out)
    {
        // ICU could not allocate the result.
        return tavro_wstring();
    }
    const UChar* text = m_string->getBuffer();
    for (unsigned long i = 0; i < in_count && 0 != length; ++i)
    {
        out = std::copy(text, text + length, out);
    }
    result.ReleaseWritableBuffer(byteCount);
    return result;
}

tavro_wstring tavro_wstring::Tokenize(int32_t& io_position, const tavro_wstring& in_delimiter) const
{
    if (!m_string || -1 == io_position || io_position >= m_string->length())
    {
        io_position = -1;
        return tavro_wstring();
    }
    const int32_t delimiterLength = in_delimiter.GetLength();
    int32_t segmentStart = std::max(io_position, 0);
    tavro_wstring token(' ', 0);
    for (;;)
    {
        const int32_t found = Find(in_delimiter, segmentStart);
        if (found < 0)
        {
            // No (further) delimiter, or an empty one: the rest is the token.
            token.m_string->append(*m_string, segmentStart, m_string->length() - segmentStart);
            io_position = -1;
            return token;
        }
        const bool escaped = found > segmentStart && u'\\' == m_string->charAt(found - 1);
        if (!escaped)
        {
            token.m_string->append(*m_string, segmentStart, found - segmentStart);
            io_position = found + delimiterLength;
            return token;
        }
        // An escaped delimiter belongs to the token; the backslash is dropped.
        token.m_string->append(*m_string, segmentStart, found - 1 - segmentStart);
        token.m_string->append(*in_delimiter.m_string);
        segmentStart = found + delimiterLength;
    }
}

bool tavro_wstring::RegexMatch(
    const tavro_wstring& in_pattern,
    int32_t& io_start,
    int32_t& out_length,
    unsigned int in_flags) const
{
    TAVRO_ASSERT(!(in_flags & (~TAVRO_REGEX_VALID_FLAGS)));
    if (!m_string)
    {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(TextOf(in_pattern), in_flags, status);
    CheckForICUError(status, in_pattern);
    LimitMatchTime(matcher, in_pattern);
    matcher.reset(*m_string);
    const bool found = matcher.find(io_start, status);
    CheckForICUError(status, in_pattern);
    if (!found)
    {
        return false;
    }
    const int32_t start = matcher.start(status);
    const int32_t end = matcher.end(status);
    CheckForICUError(status, in_pattern);
    io_start = start;
    out_length = end - start;
    return true;
}

} // namespace Support
} // namespace Tavro
