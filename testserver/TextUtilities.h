// Small text helpers of the test server's parsers.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace FerrowTestServer {

inline std::string TrimText(const std::string& text, const char* blanks = " \t\r\n\f\v")
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
    {
        return "";
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The quotes of names and literals: '...', "...", `...` and [...].
inline bool IsQuote(char c)
{
    return c == '\'' || c == '"' || c == '`' || c == '[';
}

inline char CloserOf(char quote)
{
    return quote == '[' ? ']' : quote;
}

inline bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

inline std::string UpperText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// A UTF-8 continuation byte belongs to the character before it; one with no
// character before it belongs to none.
inline bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The characters of UTF-8 text: every byte but a continuation byte starts one.
inline std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char byte : text)
    {
        count += IsContinuation(byte) ? 0 : 1;
    }
    return count;
}

} // namespace FerrowTestServer
