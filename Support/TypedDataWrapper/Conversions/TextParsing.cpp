/*
 * Turns SQL text of any code-unit width into narrow ASCII text, and gives small helpers to trim
 * blanks and recognise the names of infinity and not-a-number. Both narrowing entry points size
 * their buffer in whole code units and share one loop over the string converter, which fails when
 * a unit does not fit one ASCII byte. Trimming and name matching work on spans, a pointer and a
 * length into the caller's text, so that text must outlive the span.
 */
#include "Support/TypedDataWrapper/Conversions/TextParsing.h"

#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/ICU/WideStringConverter.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Tavro {
namespace Support {
namespace {

// The string converter narrows at most this many bytes per call.
constexpr int64_t MAX_NARROWED_PER_CALL = int64_t{1} << 30;

// ASCII letters only, whatever the application's locale says of case.
char FoldCase(char in_char)
{
    return ('A' <= in_char && in_char <= 'Z') ? static_cast<char>(in_char - 'A' + 'a') : in_char;
}

// True when the text is a leading part of the word, ignoring ASCII case: against "word", "WO"
// matches and "words" does not. An empty text matches too, so callers must set their own minimum
// length.
bool BeginsWord(TextSpan in_text, const std::string& in_word)
{
    if (in_text.m_length > in_word.size())
    {
        return false;
    }
    for (size_t i = 0; i < in_text.m_length; ++i)
    {
        if (FoldCase(in_text.m_text[i]) != FoldCase(in_word[i]))
        {
            return false;
        }
    }
    return true;
}

} // namespace

// Zero passes; a negative length throws the same argument error as the other string conversions.
void TextSource<false>::RequireLength(int64_t in_byteLength)
{
    if (in_byteLength < 0)
    {
        StringTypesConversion::ThrowNegativeSourceLength();
    }
}

// Looks at the platform on every call, so the fallback stops being used as soon as a platform is
// set.
IWStringConverter& GetConversionStringConverter()
{
    if (Platform* platform = Platform::s_platform)
    {
        return *platform->GetWStringConverter();
    }
    static WideStringConverter fallback;
    return fallback;
}

namespace {

// The low byte of each whole code unit into in_target (room for the units
// and a terminator), NUL-terminated; false when another byte of a unit is
// not zero.
bool NarrowInto(const void* in_text, size_t in_units, int64_t in_unit, EncodingType in_encoding, char* in_target)
{
    IWStringConverter& converter = GetConversionStringConverter();
    const unsigned char* source = static_cast<const unsigned char*>(in_text);
    size_t done = 0;
    while (done < in_units)
    {
        // Each call writes a terminator after its units; the next call starts
        // on it.
        const int64_t count =
            std::min<int64_t>(static_cast<int64_t>(in_units - done), MAX_NARROWED_PER_CALL / in_unit);
        // The cap keeps the int32_t casts in range: with 2-byte units a call takes at most 2^29
        // units, which is 2^30 bytes.
        if (!converter.ConvertToASCIIString(source + done * in_unit, static_cast<int32_t>(count * in_unit),
                                            in_encoding, in_target + done, static_cast<int32_t>(count + 1)))
        {
            return false;
        }
        done += static_cast<size_t>(count);
    }
    // With no units the loop never runs, and this is the only write to the target.
    in_target[in_units] = '\0';
    return true;
}

// Bytes of an incomplete last unit are dropped, so 7 bytes of 2-byte units give 3; a negative
// length gives 0.
size_t WholeUnits(int64_t in_byteLength, int64_t in_unit)
{
    return static_cast<size_t>(std::max<int64_t>(in_byteLength, 0) / in_unit);
}

} // namespace

// The text and length are set before the conversion, so they mean something only when this returns
// true.
bool NarrowedText::Narrow(const void* in_text, int64_t in_byteLength, EncodingType in_encoding)
{
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const size_t units = WholeUnits(in_byteLength, unit);
    char* target = m_local;
    // A text of exactly LOCAL_ROOM units already goes to the heap, because the terminator needs
    // one more place.
    if (units >= LOCAL_ROOM)
    {
        m_heap.Resize(units + 1);
        target = m_heap.Get();
    }
    m_text = target;
    m_length = units;
    return NarrowInto(in_text, units, unit, in_encoding, target);
}

// Empty input still yields an array holding just the terminator, which keeps it distinct from the
// empty pointer returned when a unit cannot be narrowed.
AutoArrayPtr<char> ToAsciiString(const void* in_source, unsigned in_byteLength, EncodingType in_encoding)
{
    TAVRO_ASSERT(in_source);
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const size_t units = WholeUnits(in_byteLength, unit);
    AutoArrayPtr<char> copy(units + 1);
    if (!NarrowInto(in_source, units, unit, in_encoding, copy.Get()))
    {
        return AutoArrayPtr<char>();
    }
    return copy;
}

// Strips spaces only; tabs and line ends stay. For "  42 " begin stops at 2 and the trailing pass
// cuts the remaining 3 characters to 2.
TextSpan TrimBlanks(const char* in_text, size_t in_length)
{
    size_t begin = 0;
    while (begin < in_length && ' ' == in_text[begin])
    {
        ++begin;
    }
    return TrimTrailingBlanks(in_text + begin, in_length - begin);
}

// The span is not terminated at its new end, so readers must go by its length. All-blank text
// gives length 0.
TextSpan TrimTrailingBlanks(const char* in_text, size_t in_length)
{
    size_t end = in_length;
    while (end > 0 && ' ' == in_text[end - 1])
    {
        --end;
    }
    return TextSpan{in_text, end};
}

// Expects text already trimmed, since a blank counts as a character here. The infinities may be
// shortened to a leading part of their names.
SpecialName MatchSpecialName(TextSpan in_text)
{
    const size_t length = in_text.m_length;
    if (length < 3 || length > 9)
    {
        return SpecialName::NONE;
    }
    if (BeginsWord(in_text, POS_INF_STR))
    {
        return SpecialName::POSITIVE_INFINITY;
    }
    if (length >= 4 && BeginsWord(in_text, NEG_INF_STR))
    {
        return SpecialName::NEGATIVE_INFINITY;
    }
    // Unlike the infinities, this name must be complete, hence the equal lengths.
    if (NAN_STR.size() == length && BeginsWord(in_text, NAN_STR))
    {
        return SpecialName::NOT_A_NUMBER;
    }
    return SpecialName::NONE;
}

} // namespace Support
} // namespace Tavro
