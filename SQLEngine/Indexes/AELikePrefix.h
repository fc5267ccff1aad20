// What an index can use of a LIKE pattern: nothing, a prefix, or the mere
// presence of a value.
#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

struct AELikePrefix
{
    enum Use
    {
        // No literal text before the first wildcard, or no "%" at all.
        LIKE_USE_NONE,
        // The pattern is "%" only: every value that is not null matches.
        LIKE_USE_NOT_NULL,
        LIKE_USE_PREFIX
    };

    Use m_use = LIKE_USE_NONE;
    // Without escape characters.
    Support::tavro_wstring m_prefix;
    // The pattern is the prefix followed by "%" only.
    bool m_isExact = false;
};

// Reads a LIKE pattern written with the escape text (null for none). An
// escape of other than one character, or one that is "%" or "_", raises
// SE_ERR_INVALID_ESC_CHAR with the escape text; an escape followed by
// anything but itself, "%" or "_" (or by nothing) raises
// SE_ERR_INVALID_ESC_SQNCE. A pattern without "%" is not examined further.
AELikePrefix ReadLikePrefix(const Support::tavro_wstring& in_pattern, const Support::tavro_wstring* in_escape);

} // namespace SQLEngine
} // namespace Tavro
