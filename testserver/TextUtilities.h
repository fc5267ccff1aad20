// Small text helpers of the test server's parsers.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Where the quoted text opening at `at` ends (after its closer; a doubled
// closer stands for itself).
inline std::size_t TextAfterQuoted(const std::string& text, std::size_t at)
{
    const char closer = CloserOf(text[at]);
    std::size_t end = at + 1;
    for (;;)
    {
        end = text.find(closer, end);
        if (end == std::string::npos)
        {
            return text.size();
        }
        if (end + 1 < text.size() && text[end + 1] == closer && closer != ']')
        {
            end += 2;
            continue;
        }
        return end + 1;
    }
}

// The parenthesis that closes the one opening at `open`; npos when none.
inline std::size_t CloseOfParenthesis(const std::string& text, std::size_t open)
{
    int depth = 0;
    for (std::size_t at = open; at < text.size();)
    {
        if (IsQuote(text[at]))
        {
            at = TextAfterQuoted(text, at);
            continue;
        }
        depth += text[at] == '(' ? 1 : text[at] == ')' ? -1 : 0;
        if (depth == 0)
        {
            return at;
        }
        ++at;
    }
    return std::string::npos;
}

// The arguments of a call, the text between its parentheses, at its top
// level; none for blank text.
inline std::vector<std::string> TopLevelArguments(const std::string& text)
{
    std::vector<std::string> arguments;
    if (TrimText(text).empty())
    {
        return arguments;
    }
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();)
    {
        if (IsQuote(text[at]))
        {
            at = TextAfterQuoted(text, at);
            continue;
        }
        depth += text[at] == '(' ? 1 : text[at] == ')' ? -1 : 0;
        if (depth == 0 && text[at] == ',')
        {
            arguments.push_back(TrimText(text.substr(start, at - start)));
            start = at + 1;
        }
        ++at;
    }
    arguments.push_back(TrimText(text.substr(start)));
    return arguments;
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
