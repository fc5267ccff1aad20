// Direct conversions between the program's UTF-16 text and the other Unicode
// forms the driver managers and servers use (UTF-16 of the other byte order,
// UTF-32 of either order, and the UTF-8 length), with SSE2 runs for text
// without surrogates. Each gives exactly what ICU's converters give with
// their default substitution: an unpaired surrogate, a value that is no code
// point, or a cut last unit becomes one U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace Support {
namespace UnicodeForms {

// How many units from the start of the text are not surrogates.
size_t SurrogateFreePrefix(const char16_t* in_text, size_t in_count);

// How many bytes from the start are ASCII (below 0x80).
size_t AsciiPrefix(const uint8_t* in_bytes, size_t in_count);
// ASCII bytes as their UTF-16LE units (2 * count bytes; out need not be
// aligned).
void WidenAscii(const uint8_t* in_bytes, size_t in_count, uint8_t* out);
// Units below 0x80 from the start copied as bytes into out (which holds
// count bytes); returns how many there are.
size_t NarrowAsciiPrefix(const char16_t* in_text, size_t in_count, char* out);
// The index of the first zero among the 16-bit units at in_bytes (which
// need not be aligned), or count without one.
size_t ZeroUnit16(const uint8_t* in_bytes, size_t in_count);
// Units without surrogates as UTF-32 of the given order (4 * count bytes).
void WidenUnits(const char16_t* in_text, size_t in_count, uint8_t* out, bool in_bigEndian);

// Units as UTF-16 of the other byte order (2 * count bytes).
void SwapUnits(const char16_t* in_text, size_t in_count, uint8_t* out);

// Bytes written by the encoders below for count units: at most 4 per unit.
constexpr size_t MaxUtf32Bytes(size_t in_units)
{
    return 4 * in_units;
}

// UTF-16 units into UTF-32 code points of the given byte order; returns the
// bytes written (out holds MaxUtf32Bytes(count)).
size_t EncodeUtf32(const char16_t* in_text, size_t in_count, uint8_t* out, bool in_bigEndian);

// UTF-16 units into UTF-16 of the other (big-endian) byte order; returns the
// bytes written, always 2 * count.
size_t EncodeUtf16Swapped(const char16_t* in_text, size_t in_count, uint8_t* out);

// The bytes the units take as UTF-8.
uint64_t Utf8Length(const char16_t* in_text, size_t in_count);

// The bytes the units take as UTF-32 (4 per code point).
uint64_t Utf32Length(const char16_t* in_text, size_t in_count);

// UTF-32 bytes of the given order into UTF-16 units; returns the units
// written (out holds 2 * (bytes / 4) + 1 units).
size_t DecodeUtf32(const uint8_t* in_bytes, size_t in_length, bool in_bigEndian, char16_t* out);

// UTF-16BE bytes into UTF-16 units; returns the units written (out holds
// bytes / 2 + 1 units).
size_t DecodeUtf16Swapped(const uint8_t* in_bytes, size_t in_length, char16_t* out);

} // namespace UnicodeForms
} // namespace Support
} // namespace Tavro
