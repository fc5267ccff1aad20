#include "AELikePrefix.h"

#include "SQLEngine/SESqlEngineException.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const UChar ANY_STRING = u'%';
const UChar ANY_CHARACTER = u'_';

// The one code unit of the escape text, which the evaluated LIKE also
// requires; a wildcard cannot escape.
UChar EscapeUnit(const Support::tavro_wstring& in_escape)
{
    if (1 != in_escape.GetLength())
    {
        SETHROW(SE_ERR_INVALID_ESC_CHAR, in_escape);
    }
    const UChar unit = in_escape.GetConstBuffer()[0];
    if ((ANY_STRING == unit) || (ANY_CHARACTER == unit))
    {
        SETHROW(SE_ERR_INVALID_ESC_CHAR, in_escape);
    }
    return unit;
}

Support::tavro_wstring ToWString(const std::u16string& in_units)
{
    Support::tavro_wstring text;
    if (!in_units.empty())
    {
        const int32_t byteCount = static_cast<int32_t>(2 * in_units.size());
        UChar* buffer = text.GetWritableBuffer(byteCount);
        if (nullptr == buffer)
        {
            throw std::bad_alloc();
        }
        in_units.copy(buffer, in_units.size());
        text.ReleaseWritableBuffer(byteCount);
    }
    return text;
}

} // namespace

AELikePrefix ReadLikePrefix(const Support::tavro_wstring& in_pattern, const Support::tavro_wstring* in_escape)
{
    AELikePrefix result;
    if (in_pattern.Find(Support::tavro_wstring("%")) < 0)
    {
        return result;
    }
    const bool hasEscape = (nullptr != in_escape);
    const UChar escape = hasEscape ? EscapeUnit(*in_escape) : 0;

    // One pass: the whole pattern is checked for escape sequences, the text
    // before the first wildcard not escaped is kept without its escapes, and
    // after a first "%" anything else makes the prefix inexact.
    const UChar* units = in_pattern.GetConstBuffer();
    const int32_t length = in_pattern.GetLength();
    std::u16string prefix;
    bool inPrefix = true;
    bool sawAnyString = false;
    bool sawAnyCharacter = false;
    bool percentsOnlyAfter = true;
    for (int32_t index = 0; index < length;)
    {
        const UChar unit = units[index];
        if (hasEscape && (escape == unit))
        {
            const int32_t escaped = index + 1;
            if ((escaped >= length) ||
                ((escape != units[escaped]) && (ANY_STRING != units[escaped]) && (ANY_CHARACTER != units[escaped])))
            {
                SETHROW(SE_ERR_INVALID_ESC_SQNCE);
            }
            if (inPrefix)
            {
                prefix.push_back(units[escaped]);
            }
            percentsOnlyAfter = percentsOnlyAfter && inPrefix;
            index += 2;
            continue;
        }
        if ((ANY_STRING == unit) || (ANY_CHARACTER == unit))
        {
            sawAnyString = sawAnyString || (ANY_STRING == unit);
            sawAnyCharacter = sawAnyCharacter || (ANY_CHARACTER == unit);
            inPrefix = false;
        }
        else if (inPrefix)
        {
            prefix.push_back(unit);
        }
        else
        {
            percentsOnlyAfter = false;
        }
        ++index;
    }
    if (!sawAnyString)
    {
        // Every "%" was escaped: the pattern matches one length only.
        return result;
    }
    result.m_isExact = !sawAnyCharacter && percentsOnlyAfter;
    if (prefix.empty())
    {
        result.m_use = result.m_isExact ? AELikePrefix::LIKE_USE_NOT_NULL : AELikePrefix::LIKE_USE_NONE;
        return result;
    }
    result.m_use = AELikePrefix::LIKE_USE_PREFIX;
    result.m_prefix = ToWString(prefix);
    return result;
}

} // namespace SQLEngine
} // namespace Tavro
