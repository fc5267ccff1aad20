// The narrow text of a wide text of the tree, in the application's ANSI
// encoding. Names and literals are mostly ASCII, which every ASCII-based
// encoding writes as itself: that case is copied directly, the conversion
// is left for the rest.
#pragma once

#include "Support/tavro_wstring.h"

#include <string>

namespace Tavro {
namespace SQLizer {

inline std::string NarrowText(const Support::tavro_wstring& in_text)
{
    const Support::EncodingType encoding = Support::tavro_wstring::s_appCharEncoding.load();
    if (Support::ENC_UTF_8 == encoding)
    {
        const UChar* units = in_text.GetConstBuffer();
        const int32_t length = in_text.GetLength();
        std::string narrow(static_cast<size_t>(length), '\0');
        for (int32_t index = 0; index < length; ++index)
        {
            if (units[index] >= 0x80)
            {
                return in_text.GetAsAnsiString(encoding);
            }
            narrow[static_cast<size_t>(index)] = static_cast<char>(units[index]);
        }
        return narrow;
    }
    return in_text.GetAsAnsiString(encoding);
}

} // namespace SQLizer
} // namespace Tavro
