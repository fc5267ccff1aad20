#include "Support/SafeRegex.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/SupportError.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <unicode/uregex.h>
#include <unicode/utypes.h>

#include <new>
#include <vector>

namespace Tavro {
namespace Support {

namespace {

// Raises for an ICU error status; a warning is only traced.
void CheckStatus(const char* in_call, UErrorCode in_status)
{
    if (U_MEMORY_ALLOCATION_ERROR == in_status)
    {
        TAVROTHROW(std::bad_alloc());
    }
    if (U_FAILURE(in_status))
    {
        TAVROTHROW(SupportException(
            SupportError(QI_ERR_ICU),
            LocalizableStringVecBuilder(2).AddParameter(in_call).AddParameter(u_errorName(in_status)).GetParameters()));
    }
    if (in_status < U_ZERO_ERROR)
    {
        TAVRO_TRACE(3, "%s() => %s", in_call, u_errorName(in_status));
    }
}

// A private matcher over the shared compiled pattern, closed on every path.
// ICU expressions carry their match state, so concurrent matches each need
// one; a clone shares the compiled pattern and does not inherit the time
// limit, which is therefore set on every clone.
class Matcher
{
public:
    Matcher(const URegularExpression* in_compiled, int32_t in_timeLimit, const tavro_wstring& in_subject)
        : m_regex(nullptr)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_regex = uregex_clone(in_compiled, &status);
        CheckStatus("uregex_clone", status);
        TAVRO_ASSERT(m_regex);

        uregex_setTimeLimit(m_regex, in_timeLimit, &status);
        CheckStatus("uregex_setTimeLimit", status);

        // ICU refuses a null text; the null subject is matched as empty.
        static const UChar s_empty[1] = {0};
        const UChar* text = in_subject.GetConstBuffer();
        uregex_setText(m_regex, text ? text : s_empty, in_subject.GetLength(), &status);
        CheckStatus("uregex_setText", status);
    }

    ~Matcher() { uregex_close(m_regex); }

    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    URegularExpression* Get() const { return m_regex; }

private:
    URegularExpression* m_regex;
};

} // namespace

SafeRegex::SafeRegex(const char* in_pattern, unsigned int in_flags, int32_t in_timeLimit)
    : m_regex(nullptr), m_timeLimit(in_timeLimit)
{
    TAVRO_ASSERT(in_timeLimit > 0);

    UErrorCode status = U_ZERO_ERROR;
    m_regex = uregex_openC(in_pattern, static_cast<uint32_t>(in_flags), nullptr, &status);
    if (U_FAILURE(status))
    {
        // ICU may hand back a partial object on failure.
        uregex_close(m_regex);
        m_regex = nullptr;
    }
    CheckStatus("uregex_openC", status);
    TAVRO_ASSERT(m_regex);
}

SafeRegex::~SafeRegex()
{
    uregex_close(m_regex);
    m_regex = nullptr;
}

bool SafeRegex::Matches(const tavro_wstring& in_subject) const
{
    Matcher matcher(m_regex, m_timeLimit, in_subject);
    UErrorCode status = U_ZERO_ERROR;
    const UBool matched = uregex_matches(matcher.Get(), -1, &status);
    CheckStatus("uregex_matches", status);
    return matched;
}

bool SafeRegex::Find(const tavro_wstring& in_subject, int32_t& io_start, int32_t& out_length) const
{
    Matcher matcher(m_regex, m_timeLimit, in_subject);
    UErrorCode status = U_ZERO_ERROR;
    // -1 means "continue after the previous match" to ICU; a fresh matcher
    // has none, so a negative start is simply out of bounds here.
    if (io_start < 0)
    {
        status = U_INDEX_OUTOFBOUNDS_ERROR;
    }
    const UBool found = uregex_find(matcher.Get(), io_start, &status);
    CheckStatus("uregex_find", status);
    if (!found)
    {
        return false;
    }
    const int32_t start = uregex_start(matcher.Get(), 0, &status);
    const int32_t end = uregex_end(matcher.Get(), 0, &status);
    CheckStatus("uregex_start", status);
    io_start = start;
    out_length = end - start;
    return true;
}

tavro_wstring SafeRegex::ReplaceAll(const tavro_wstring& in_subject, const tavro_wstring& in_replacement) const
{
    Matcher matcher(m_regex, m_timeLimit, in_subject);
    static const UChar s_empty[1] = {0};
    const UChar* replacement = in_replacement.GetConstBuffer();
    const int32_t replacementLength = in_replacement.GetLength();
    if (!replacement)
    {
        replacement = s_empty;
    }
    // The first call measures (ICU reports the overflow), the second fills.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uregex_replaceAll(matcher.Get(), replacement, replacementLength, nullptr, 0, &status);
    if (U_BUFFER_OVERFLOW_ERROR != status)
    {
        CheckStatus("uregex_replaceAll", status);
    }
    std::vector<UChar> result(static_cast<size_t>(length) + 1);
    status = U_ZERO_ERROR;
    uregex_reset(matcher.Get(), 0, &status);
    uregex_replaceAll(matcher.Get(), replacement, replacementLength, result.data(), length + 1, &status);
    CheckStatus("uregex_replaceAll", status);
    return tavro_wstring(reinterpret_cast<const unsigned char*>(result.data()), length * 2, ENC_UTF_16LE);
}

} // namespace Support
} // namespace Tavro
