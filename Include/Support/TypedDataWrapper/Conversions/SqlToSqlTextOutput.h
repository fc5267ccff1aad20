// Text the SQL-to-SQL converters build as ASCII (numbers, dates, intervals,
// hexadecimal digits, GUIDs) written into a narrow or a wide character
// target: the target is sized to the whole text, never to a declared length,
// and lengths count bytes.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Tavro {
namespace Support {
namespace SqlToSql {

/// Whether the target value type V (char* or wchar_t*) is wide text.
template <class V>
constexpr bool IsWideText()
{
    static_assert(std::is_same<V, char*>::value || std::is_same<V, wchar_t*>::value, "narrow or wide text");
    return std::is_same<V, wchar_t*>::value;
}

/// Bytes of one character in the target: 1 for narrow text, the code-unit
/// width of the target's encoding for wide text.
uint32_t TextUnitBytes(const SqlData& in_target, bool in_wide);

/// The bytes of in_characters characters of in_unitBytes each, formed in 64
/// bits: a need beyond the 32-bit length of a holder raises the out-of-memory
/// error instead of wrapping into a short target.
uint32_t TextByteLength(uint64_t in_characters, uint32_t in_unitBytes);

/// Sizes the target to the text and writes it without terminator, one code
/// unit per character for wide text; the target's length and converted
/// length become the bytes written. False when the target's encoding cannot
/// take the characters (nothing usable is written then).
bool WriteText(const char* in_text, size_t in_length, SqlData& io_target, bool in_wide);

/// Writes in_length ASCII characters as code units of in_encoding, one per
/// character, into out_target (in_length code units of room).
void WidenAscii(const char* in_text, size_t in_length, EncodingType in_encoding, unsigned char* out_target);

} // namespace SqlToSql
} // namespace Support
} // namespace Tavro
