// tavro_wstring: comparison (case-sensitive and the two case-insensitive
// rules) and search.
#include "Support/tavro_wstring.h"
#include "SharedUnicodeStringInline.h"

#include "Support/Tavro.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstring>

namespace Tavro {
namespace Support {

namespace {

int32_t Sign(int32_t in_value)
{
    return (in_value > 0) - (in_value < 0);
}

// Order when at least one side is null: null sorts before everything else.
int32_t NullOrder(bool in_leftIsNull, bool in_rightIsNull)
{
    if (in_leftIsNull == in_rightIsNull)
    {
        return 0;
    }
    return in_leftIsNull ? -1 : 1;
}

// The Turkish rule's strings, built on first use so that comparisons made by
// other libraries' static initialisers find them ready.
const icu::UnicodeString& LowercaseIWithDotCombiningCharacter()
{
    static const icu::UnicodeString s_value = icu::UnicodeString::fromUTF8("\x69\xCC\x87");
    return s_value;
}

const icu::UnicodeString& LowercaseI()
{
    static const icu::UnicodeString s_value = icu::UnicodeString::fromUTF8("i");
    return s_value;
}

icu::UnicodeString CaseFoldForTurkish(const icu::UnicodeString& in_text)
{
    icu::UnicodeString folded(in_text);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    folded.findAndReplace(LowercaseIWithDotCombiningCharacter(), LowercaseI());
    return folded;
}

// Connection keys and setting names are short ASCII: for ASCII text full case
// folding is plain lower-casing. The fast path gives exactly ICU's answer;
// it declines (returns false) as soon as either side has a non-ASCII unit.
inline UChar FoldAscii(UChar in_unit)
{
    if (in_unit >= u'A' && in_unit <= u'Z')
    {
        return UChar(in_unit + (u'a' - u'A'));
    }
    return in_unit;
}

bool TryCompareAscii(const icu::UnicodeString& in_left, const icu::UnicodeString& in_right, int32_t& out_result)
{
    const UChar* left = in_left.getBuffer();
    const UChar* right = in_right.getBuffer();
    const int32_t leftLength = in_left.length();
    const int32_t rightLength = in_right.length();
    const int32_t common = std::min(leftLength, rightLength);
    for (int32_t i = 0; i < common; ++i)
    {
        const UChar leftUnit = left[i];
        const UChar rightUnit = right[i];
        if ((leftUnit | rightUnit) >= 0x80)
        {
            return false;
        }
        // Equal units need no folding: keys met in a map search share their
        // beginnings, mostly in the same case.
        if (leftUnit == rightUnit)
        {
            continue;
        }
        const UChar l = FoldAscii(leftUnit);
        const UChar r = FoldAscii(rightUnit);
        if (l != r)
        {
            out_result = (l < r) ? -1 : 1;
            return true;
        }
    }
    // Past an equal ASCII part the longer string is greater, unless its next
    // unit is not ASCII: under the Turkish rule a U+0307 there merges with an
    // 'i' before it.
    if (leftLength != rightLength)
    {
        const UChar next = (leftLength > rightLength) ? left[common] : right[common];
        if (next >= 0x80)
        {
            return false;
        }
    }
    out_result = Sign(leftLength - rightLength);
    return true;
}

// Code-unit order, as UnicodeString::compare gives it, in a plain loop: keys
// of ordered maps are compared thousands of times a connect.
int32_t CompareUnits(const icu::UnicodeString& in_left, const icu::UnicodeString& in_right)
{
    if (in_left.isBogus() || in_right.isBogus())
    {
        return Sign(in_left.compare(in_right));
    }
    const UChar* left = in_left.getBuffer();
    const UChar* right = in_right.getBuffer();
    const int32_t leftLength = in_left.length();
    const int32_t rightLength = in_right.length();
    const int32_t common = std::min(leftLength, rightLength);
    for (int32_t i = 0; i < common; ++i)
    {
        if (left[i] != right[i])
        {
            return (left[i] < right[i]) ? -1 : 1;
        }
    }
    return Sign(leftLength - rightLength);
}

// Text beyond ASCII: ICU's full case folding, and under the Turkish rule
// "i" + U+0307 folded to "i".
int32_t CompareFolded(const icu::UnicodeString& in_left, const icu::UnicodeString& in_right,
                      tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    switch (in_behaviour)
    {
    case tavro_wstring::CI_BEHAVIOUR_DEFAULT:
        // Names compare the same under every process locale: a Turkish
        // or Azeri one must not tell "ID" from "id".
        return Sign(in_left.caseCompare(in_right, U_FOLD_CASE_DEFAULT));
    case tavro_wstring::CI_BEHAVIOUR_TURKISH_I:
        return Sign(CaseFoldForTurkish(in_left).compare(CaseFoldForTurkish(in_right)));
    default:
        TAVRO_ABORT_INVALID_ENUM(in_behaviour);
    }
}

} // namespace

// Map searches compare keys thousands of times a connect: the ASCII answer,
// the same under both rules, is had without a further call.
inline int32_t tavro_wstring::DoCaseInsensitiveCompare(const tavro_wstring& in_other,
                                                       CaseInsensitiveBehaviour in_behaviour) const
{
    TAVRO_ASSERT(m_string);
    TAVRO_ASSERT(in_other.m_string);
    int32_t result = 0;
    const bool isKnownRule = (CI_BEHAVIOUR_DEFAULT == in_behaviour) || (CI_BEHAVIOUR_TURKISH_I == in_behaviour);
    if (isKnownRule && TryCompareAscii(*m_string, *in_other.m_string, result))
    {
        return result;
    }
    return CompareFolded(*m_string, *in_other.m_string, in_behaviour);
}

// Comparison -----------------------------------------------------------------

int32_t tavro_wstring::Compare(const tavro_wstring& in_other, bool in_isCaseSensitive) const
{
    if (!m_string || !in_other.m_string)
    {
        return NullOrder(!m_string, !in_other.m_string);
    }
    if (in_isCaseSensitive)
    {
        return CompareUnits(*m_string, *in_other.m_string);
    }
    return DoCaseInsensitiveCompare(in_other, CI_BEHAVIOUR_DEFAULT);
}

int32_t tavro_wstring::Compare(const tavro_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const
{
    if (!m_string || !in_other.m_string)
    {
        return NullOrder(!m_string, !in_other.m_string);
    }
    return DoCaseInsensitiveCompare(in_other, in_behaviour);
}

int32_t tavro_wstring::Compare(const tavro_wstring& in_other, int32_t in_start, int32_t in_length) const
{
    if (!m_string || !in_other.m_string)
    {
        return NullOrder(!m_string, !in_other.m_string);
    }
    const int32_t length = m_string->length();
    const int32_t start = std::min(std::max(in_start, 0), length);
    const int32_t count = std::min(std::max(in_length, 0), length - start);
    return Sign(m_string->compare(start, count, *in_other.m_string));
}

bool tavro_wstring::IsEqual(const tavro_wstring& in_other, bool in_isCaseSensitive) const
{
    if (!m_string || !in_other.m_string)
    {
        return !m_string && !in_other.m_string;
    }
    if (in_isCaseSensitive)
    {
        return *m_string == *in_other.m_string;
    }
    return 0 == DoCaseInsensitiveCompare(in_other, CI_BEHAVIOUR_DEFAULT);
}

bool tavro_wstring::IsEqual(const tavro_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const
{
    if (!m_string || !in_other.m_string)
    {
        return !m_string && !in_other.m_string;
    }
    return 0 == DoCaseInsensitiveCompare(in_other, in_behaviour);
}

bool tavro_wstring::StartsWith(const tavro_wstring& in_prefix) const
{
    if (!m_string || !in_prefix.m_string)
    {
        return false;
    }
    return m_string->startsWith(*in_prefix.m_string);
}

// Search ---------------------------------------------------------------------

namespace {

int32_t Clamp(int32_t in_start, int32_t in_length)
{
    return std::min(std::max(in_start, 0), in_length);
}

} // namespace

int32_t tavro_wstring::Find(const tavro_wstring& in_text, int32_t in_start) const
{
    if (!m_string || !in_text.m_string || in_text.m_string->isEmpty())
    {
        return -1;
    }
    return m_string->indexOf(*in_text.m_string, Clamp(in_start, m_string->length()));
}

int32_t tavro_wstring::FindLast(const tavro_wstring& in_text, int32_t in_start) const
{
    if (!m_string || !in_text.m_string || in_text.m_string->isEmpty())
    {
        return -1;
    }
    return m_string->lastIndexOf(*in_text.m_string, Clamp(in_start, m_string->length()));
}

int32_t tavro_wstring::FindFirstNotOf(const tavro_wstring& in_set, int32_t in_start) const
{
    if (!m_string || !in_set.m_string)
    {
        return -1;
    }
    const int32_t length = m_string->length();
    const UChar* text = m_string->getBuffer();
    const UChar* set = in_set.m_string->getBuffer();
    const UChar* setEnd = set + in_set.m_string->length();
    for (int32_t i = Clamp(in_start, length); i < length; ++i)
    {
        if (std::find(set, setEnd, text[i]) == setEnd)
        {
            return i;
        }
    }
    return -1;
}

void tavro_wstring::ShrinkToNullChar(int32_t in_start)
{
    if (!m_string)
    {
        return;
    }
    const int32_t nul = m_string->indexOf(UChar(0), Clamp(in_start, m_string->length()));
    if (nul >= 0)
    {
        m_string->truncate(nul);
    }
}

} // namespace Support
} // namespace Tavro
