// Byte-wise editing and ASCII case-insensitive comparison of narrow text, for
// keywords, keys and settings-file contents. No notion of encoding here.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

namespace Tavro
{
namespace Support
{
bool DoesStringBeginWithCI(const char* text, size_t textLength, const char* prefix, size_t prefixLength);
bool DoesStringBeginWithCI(const char* text, size_t textLength, const std::string& prefix);
bool DoesStringBeginWithCI(const std::string& text, const std::string& prefix);

bool IsEqualCI(const std::string& left, const std::string& right);

// Remove leading / trailing bytes of " \v\n\t\r\f".
std::string& LTrim(std::string& text);
std::string& RTrim(std::string& text);

void RemoveAll(std::string& text, char byte);

// Replacements are never searched again: the scan resumes after the inserted
// text. A null pointer counts as empty text; an empty "from" replaces nothing.
void ReplaceAll(std::string& text, char from, const char* replacement);
void ReplaceAll(std::string& text, const char* from, size_t fromLength, const char* to, size_t toLength);
void ReplaceAll(std::string& text, const std::string& from, const char* to);
void ReplaceAll(std::string& text, const char* from, const char* to);

// ASCII letters to lower / upper case; every other byte, and the result
// under any locale, as in the "C" locale.
void StrToLower(std::string& text);
void StrToUpper(std::string& text);

// Appends the pieces between separators; an empty text appends nothing.
void Split(const std::string& text, char separator, std::vector<std::string>& pieces);

// The printf-style text of the format and its arguments; empty when the
// format yields nothing or fails. The caller still ends args.
std::string FormatText(const char* format, va_list args);

// Orders keys by their ASCII letters without case, whatever the locale
// (header and option names).
struct TavroStringCaseInsensitiveComparator
{
    bool operator()(const std::string& left, const std::string& right) const;
};
} // namespace Support
} // namespace Tavro
