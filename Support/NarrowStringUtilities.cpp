/*
 * Helpers for narrow std::string text: prefix and equality tests, trimming, replacing, case
 * folding, splitting and printf-style formatting. Case handling goes through the ASCII functions
 * of NameCase.h, one byte at a time. The trimming, replacing and folding functions change their
 * argument in place, and the ReplaceAll overloads all end in the one that takes explicit lengths.
 */
#include "Support/NarrowStringUtilities.h"

#include "Support/NameCase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace Tavro
{
namespace Support
{
namespace
{
constexpr const char* trim_bytes = " \v\n\t\r\f";

size_t length_or_zero(const char* text) { return text != nullptr ? std::strlen(text) : 0; }
} // namespace

bool DoesStringBeginWithCI(const char* text, size_t textLength, const char* prefix, size_t prefixLength)
{
    return AsciiStartsWithNoCase(std::string_view(text, textLength), std::string_view(prefix, prefixLength));
}

bool DoesStringBeginWithCI(const char* text, size_t textLength, const std::string& prefix)
{
    return DoesStringBeginWithCI(text, textLength, prefix.c_str(), prefix.size());
}

bool DoesStringBeginWithCI(const std::string& text, const std::string& prefix)
{
    return DoesStringBeginWithCI(text.c_str(), text.size(), prefix.c_str(), prefix.size());
}

bool IsEqualCI(const std::string& left, const std::string& right)
{
    return AsciiEqualNoCase(left, right);
}

std::string& LTrim(std::string& text)
{
    // For text made only of trim bytes the search returns npos, which min cuts to the size, so
    // everything is erased.
    text.erase(0, std::min(text.find_first_not_of(trim_bytes), text.size()));
    return text;
}

std::string& RTrim(std::string& text)
{
    const size_t last = text.find_last_not_of(trim_bytes);
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

void RemoveAll(std::string& text, char byte)
{
    text.erase(std::remove(text.begin(), text.end(), byte), text.end());
}

void ReplaceAll(std::string& text, char from, const char* replacement)
{
    // A single char has no NUL after it, so its length of 1 is passed explicitly.
    ReplaceAll(text, &from, 1, replacement, length_or_zero(replacement));
}

void ReplaceAll(std::string& text, const char* from, size_t fromLength, const char* to, size_t toLength)
{
    // An empty pattern matches at every position, so the loop below would not end.
    if (fromLength == 0)
        return;
    if (to == nullptr)
        toLength = 0;
    size_t position = 0;
    while ((position = text.find(from, position, fromLength)) != std::string::npos) {
        text.replace(position, fromLength, to != nullptr ? to : "", toLength);
        // Continues after the inserted text, so a replacement that contains the pattern is not
        // replaced again: turning "X" into "XX" in "aXb" gives "aXXb" and stops.
        position += toLength;
    }
}

void ReplaceAll(std::string& text, const std::string& from, const char* to)
{
    ReplaceAll(text, from.c_str(), from.size(), to, length_or_zero(to));
}

void ReplaceAll(std::string& text, const char* from, const char* to)
{
    // A null pattern becomes an empty one, which changes nothing; a null replacement deletes the
    // matches.
    ReplaceAll(text, from != nullptr ? from : "", length_or_zero(from), to, length_or_zero(to));
}

void StrToLower(std::string& text)
{
    for (char& c : text)
        c = AsciiToLower(c);
}

void StrToUpper(std::string& text)
{
    for (char& c : text)
        c = AsciiToUpper(c);
}

// Appends to pieces without clearing it. Empty text adds nothing, but empty fields are kept:
// "a,,b," split at a comma adds "a", "", "b" and "".
void Split(const std::string& text, char separator, std::vector<std::string>& pieces)
{
    if (text.empty())
        return;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.emplace_back(text, start);
            return;
        }
        pieces.emplace_back(text, start, end - start);
        start = end + 1;
    }
}

std::string FormatText(const char* format, va_list args)
{
    // The first pass only measures, on a copy: args can be walked once.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length is a formatting error and gives an empty string, just as empty output
    // does.
    if (length <= 0)
    {
        return std::string();
    }
    // One byte more than the text, because vsnprintf writes a closing NUL; the resize below drops
    // it.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

// Strict ordering for sorted containers: "Abc" and "ABC" are each not less than the other and so
// count as the same key.
bool TavroStringCaseInsensitiveComparator::operator()(const std::string& left, const std::string& right) const
{
    return AsciiCompareNoCase(left, right) < 0;
}
} // namespace Support
} // namespace Tavro
