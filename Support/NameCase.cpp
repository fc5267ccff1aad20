/*
 * Folds and compares names without regard to case. NameToUpper and NameToLower change a
 * tavro_wstring in place through MapName, which tries an ASCII path first and falls back to
 * mapping code point by code point with ICU. The two compare functions work on narrow bytes and
 * fold ASCII only, so they depend on no locale.
 */
#include "Support/NameCase.h"

#include "Support/tavro_wstring.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <new>

namespace Tavro {
namespace Support {

namespace {

// Names are ASCII nearly always, and folded for every statement (keyword
// checks, cache keys): those fold unit by unit into one buffer, and a name
// the fold leaves as it is stays untouched.
template <char (*ASCII_MAP)(char)>
bool MapAsciiName(tavro_wstring& io_name, const UChar* in_units, int32_t in_length)
{
    int32_t firstChange = in_length;
    for (int32_t at = 0; at < in_length; ++at)
    {
        if (in_units[at] >= 0x80)
        {
            return false;
        }
        // Only the first change matters, but the loop runs on, since a later non-ASCII unit must
        // still send the whole name to the ICU path.
        if ((in_length == firstChange) && (ASCII_MAP(static_cast<char>(in_units[at])) != in_units[at]))
        {
            firstChange = at;
        }
    }
    if (in_length == firstChange)
    {
        // Covers the empty name too, where both values are 0.
        return true;
    }
    icu::UnicodeString mapped;
    UChar* out = mapped.getBuffer(in_length);
    if (nullptr == out)
    {
        throw std::bad_alloc();
    }
    for (int32_t at = 0; at < in_length; ++at)
    {
        out[at] = static_cast<UChar>(ASCII_MAP(static_cast<char>(in_units[at])));
    }
    // getBuffer leaves the string open for writing; it has no usable length until releaseBuffer
    // sets one.
    mapped.releaseBuffer(in_length);
    io_name.SetImpl(std::move(mapped));
    return true;
}

// Uses the simple ICU mappings, one code point to one, so a character such as the German sharp s
// stays itself in upper case and does not become two letters.
template <UChar32 (*MAP)(UChar32), char (*ASCII_MAP)(char)>
tavro_wstring& MapName(tavro_wstring& io_name)
{
    const icu::UnicodeString* text = io_name.GetImpl();
    if (nullptr == text)
    {
        return io_name;
    }
    const UChar* units = text->getBuffer();
    const int32_t length = text->length();
    // On false io_name has not been modified, so units still points at valid text for the loop
    // below.
    if (MapAsciiName<ASCII_MAP>(io_name, units, length))
    {
        return io_name;
    }
    icu::UnicodeString mapped;
    for (int32_t at = 0; at < length;)
    {
        UChar32 character = 0;
        // Advances at by one or two units, keeping surrogate pairs together.
        U16_NEXT(units, at, length, character);
        mapped.append(MAP(character));
    }
    io_name.SetImpl(std::move(mapped));
    return io_name;
}

} // namespace

int AsciiCompareNoCase(std::string_view in_left, std::string_view in_right)
{
    const size_t common = (in_left.size() < in_right.size()) ? in_left.size() : in_right.size();
    for (size_t at = 0; at < common; ++at)
    {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        const auto left = static_cast<unsigned char>(AsciiToLower(in_left[at]));
        const auto right = static_cast<unsigned char>(AsciiToLower(in_right[at]));
        if (left != right)
        {
            return (left < right) ? -1 : 1;
        }
    }
    // When the common part matches, the shorter one sorts first: "ab" against "ABC" gives -1.
    return (in_left.size() == in_right.size()) ? 0 : ((in_left.size() < in_right.size()) ? -1 : 1);
}

int AsciiCompareNoCaseN(const char* in_left, const char* in_right, size_t in_count)
{
    for (size_t at = 0; at < in_count; ++at)
    {
        const auto left = static_cast<unsigned char>(AsciiToLower(in_left[at]));
        const auto right = static_cast<unsigned char>(AsciiToLower(in_right[at]));
        // Stops at a shared NUL, and a NUL on one side only counts as a difference, so neither
        // string is read past its end.
        if ((left != right) || (0 == left))
        {
            return (left < right) ? -1 : ((left > right) ? 1 : 0);
        }
    }
    return 0;
}

tavro_wstring& NameToUpper(tavro_wstring& io_name)
{
    return MapName<u_toupper, AsciiToUpper>(io_name);
}

tavro_wstring& NameToLower(tavro_wstring& io_name)
{
    return MapName<u_tolower, AsciiToLower>(io_name);
}

} // namespace Support
} // namespace Tavro
