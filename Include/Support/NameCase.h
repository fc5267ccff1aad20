// Letter case of names and keywords, the same under every process locale.
// The C library's toupper, tolower and strcasecmp follow LC_CTYPE, and ICU's
// default case mapping follows LANG: under a Turkish or Azeri locale 'i'
// becomes U+0130 and 'I' becomes U+0131, so "INVOICES" would name the schema
// "ınvoıces" and "sin" the function "SİN". Names fold by these rules only:
// ASCII letters by ASCII, other letters by Unicode's simple case mapping,
// which keeps each character one character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tavro {
namespace Support {

class tavro_wstring;

constexpr char AsciiToUpper(char in_character)
{
    return ((in_character >= 'a') && (in_character <= 'z')) ? static_cast<char>(in_character - ('a' - 'A'))
                                                             : in_character;
}

constexpr char AsciiToLower(char in_character)
{
    return ((in_character >= 'A') && (in_character <= 'Z')) ? static_cast<char>(in_character + ('a' - 'A'))
                                                             : in_character;
}

/// Compares as strcasecmp does in the "C" locale: <0, 0 or >0, ASCII
/// letters without their case, every other byte as itself.
int AsciiCompareNoCase(std::string_view in_left, std::string_view in_right);

/// strncasecmp of the "C" locale: at most in_count bytes, ending at a NUL.
int AsciiCompareNoCaseN(const char* in_left, const char* in_right, size_t in_count);

inline bool AsciiEqualNoCase(std::string_view in_left, std::string_view in_right)
{
    return (in_left.size() == in_right.size()) && (0 == AsciiCompareNoCase(in_left, in_right));
}

inline bool AsciiStartsWithNoCase(std::string_view in_text, std::string_view in_prefix)
{
    return (in_text.size() >= in_prefix.size()) && AsciiEqualNoCase(in_text.substr(0, in_prefix.size()), in_prefix);
}

/// A name's letters in upper or lower case, in place: ASCII by ASCII rules,
/// the rest by Unicode's simple case mapping; a null string stays null.
tavro_wstring& NameToUpper(tavro_wstring& io_name);
tavro_wstring& NameToLower(tavro_wstring& io_name);

} // namespace Support
} // namespace Tavro
