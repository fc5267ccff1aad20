// Small text helpers of the test server's parsers.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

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

} // namespace FerrowTestServer
