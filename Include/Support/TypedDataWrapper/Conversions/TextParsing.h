// What the parsers of text into numbers, bits, GUIDs, dates, times and
// intervals share: wide text narrowed to one byte per code unit, the blanks
// around a value, and the special names of the floating-point values.
//
// Values are never NUL-terminated: every parser takes a pointer and a length
// and reads nothing outside them.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IConversionListener.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace Support {

class IWStringConverter;

/// The platform's string converter, or one of our own before the platform is
/// set up (tools, tests); both narrow and widen ASCII alike.
IWStringConverter& GetConversionStringConverter();

/// Wide text narrowed to the low byte of every code unit. Short values stay
/// in the object's own room; only a long one takes a heap buffer.
class NarrowedText
{
public:
    NarrowedText() = default;
    NarrowedText(const NarrowedText&) = delete;
    NarrowedText& operator=(const NarrowedText&) = delete;

    /// False when a code unit does not fit one byte (a character beyond
    /// Latin-1 is never part of a number, a date, an interval or a GUID).
    /// Text in a one-byte encoding is taken unchanged. A trailing part of a
    /// code unit is ignored.
    bool Narrow(const void* in_text, int64_t in_byteLength, EncodingType in_encoding);

    const char* GetText() const { return m_text; }
    size_t GetLength() const { return m_length; }

private:
    static constexpr size_t LOCAL_ROOM = 128;

    char m_local[LOCAL_ROOM];
    AutoArrayPtr<char> m_heap;
    const char* m_text = m_local;
    size_t m_length = 0;
};

/// A copy of wide text with one byte per whole code unit and a terminating
/// NUL, the array's length counting the NUL; an empty array when a code unit
/// does not fit one byte. One-byte encodings are copied as they are. Callers
/// that only parse the text use NarrowedText, which needs no heap for short
/// values.
AutoArrayPtr<char> ToAsciiString(const void* in_source, unsigned in_byteLength, EncodingType in_encoding);

/// Runs in_parse(text, length) over the narrowed text and returns true, or
/// posts 22018 and returns false when the text has a character beyond one
/// byte.
template <class Parse>
bool WithNarrowedText(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                      IConversionListener& in_listener, Parse&& in_parse)
{
    NarrowedText narrowed;
    if (!narrowed.Narrow(in_text, in_byteLength, in_encoding))
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return false;
    }
    in_parse(narrowed.GetText(), narrowed.GetLength());
    return true;
}

/// Where a functor's text comes from: narrow text as it is, or wide text in
/// the encoding the functor was built with, narrowed first. A functor derives
/// from it, so the narrow form holds no state.
template <bool Wide>
class TextSource;

template <>
class TextSource<false>
{
public:
    /// Runs in_parse(text, length) and returns true.
    template <class Parse>
    bool ReadText(const void* in_text, int64_t in_byteLength, IConversionListener&, Parse&& in_parse) const
    {
        RequireLength(in_byteLength);
        in_parse(static_cast<const char*>(in_text), static_cast<size_t>(in_byteLength));
        return true;
    }

protected:
    /// Raises "InvalidArgumentParam" for a negative length: callers resolve
    /// length markers before a functor runs.
    static void RequireLength(int64_t in_byteLength);
};

template <>
class TextSource<true> : private TextSource<false>
{
public:
    explicit TextSource(EncodingType in_sourceEncoding) : m_sourceEncoding(in_sourceEncoding) {}

    /// Runs in_parse over the narrowed text and returns true; posts 22018
    /// and returns false when the text cannot be narrowed.
    template <class Parse>
    bool ReadText(const void* in_text, int64_t in_byteLength, IConversionListener& in_listener, Parse&& in_parse) const
    {
        RequireLength(in_byteLength);
        return WithNarrowedText(in_text, in_byteLength, m_sourceEncoding, in_listener, in_parse);
    }

    EncodingType GetSourceEncoding() const { return m_sourceEncoding; }

private:
    EncodingType m_sourceEncoding;
};

/// A stretch of text: a pointer and a length, not terminated.
struct TextSpan
{
    const char* m_text;
    size_t m_length;

    bool IsEmpty() const { return 0 == m_length; }
    char First() const { return m_text[0]; }
    char Last() const { return m_text[m_length - 1]; }
};

/// The text without the blanks (0x20 only) before and after it.
TextSpan TrimBlanks(const char* in_text, size_t in_length);

/// The text without the blanks after it.
TextSpan TrimTrailingBlanks(const char* in_text, size_t in_length);

enum class SpecialName
{
    NONE,
    /// 3 to 8 characters that begin "INFINITY", in any case.
    POSITIVE_INFINITY,
    /// 4 to 9 characters that begin "-INFINITY", in any case.
    NEGATIVE_INFINITY,
    /// "NaN" in any case.
    NOT_A_NUMBER
};

/// Which special name the whole (trimmed) text is.
SpecialName MatchSpecialName(TextSpan in_text);

/// Whether the byte is "0" to "9".
constexpr bool IsDecimalDigit(char in_char)
{
    return '0' <= in_char && in_char <= '9';
}

/// The value of a hexadecimal digit in either case, -1 for any other byte.
constexpr int HexDigitValue(char in_char)
{
    return IsDecimalDigit(in_char)              ? in_char - '0'
           : ('a' <= in_char && in_char <= 'f') ? in_char - 'a' + 10
           : ('A' <= in_char && in_char <= 'F') ? in_char - 'A' + 10
                                                : -1;
}

} // namespace Support
} // namespace Tavro
