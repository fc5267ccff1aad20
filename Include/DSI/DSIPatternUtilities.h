// Matching of narrow text against ODBC catalog search patterns.
#pragma once

namespace Tavro {
namespace DSI {

class DSIPatternUtilities
{
public:
    DSIPatternUtilities() = delete;

    /// True when the NUL-terminated text matches the NUL-terminated search
    /// pattern: '%' matches any run of bytes, '_' any one byte, everything
    /// else itself (case-sensitive). Trailing spaces of the text are ignored.
    /// Only the first character of the escape string counts; a null or empty
    /// escape string means no escape character. The escape character makes a
    /// following '%', '_' or escape character literal and stands for itself
    /// before any other character.
    ///
    /// Patterns come from applications, so the match runs in time
    /// proportional to the product of the two lengths whatever the pattern.
    static bool LikeCompare(const char* in_text, const char* in_pattern, const char* in_escape);
};

} // namespace DSI
} // namespace Tavro
