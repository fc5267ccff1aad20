// Fast converters between seven byte encodings, working from one tools buffer
// into another. Each call converts as much as fits and says why it stopped, so
// a caller can convert a stream in pieces of any size: the unread part of the
// input stays in the input buffer for the next call.
//
// A converter reads the input's bytes [get, put), appends to the output from
// put up to size (it never grows the output) and advances both positions by
// what it converted. Characters are converted whole or not at all.
//
// Undecodable input becomes U+FFFD; a character the output encoding cannot
// hold (Latin-1 above U+00FF, CP1252 outside its code page, U+FFFD in both)
// becomes the byte 0x1A (SUB). There are no other errors.
#pragma once

#include <cstdint>

#include "Tools/tools.h"

// Encoding codes of this layer.
enum : unsigned
{
    SICONV_UTF8 = 0,
    SICONV_UTF16 = 1,   // machine order (little-endian)
    SICONV_UTF16BE = 2,
    SICONV_UTF32 = 3,   // machine order (little-endian)
    SICONV_UTF32BE = 4,
    SICONV_LATIN1 = 5,  // ISO-8859-1
    SICONV_CP1252 = 6,  // Windows-1252, the five unassigned bytes kept as C1 controls
    SICONV_CODES = 7
};

// Flags bit 0: no more input follows this piece.
constexpr int SICONV_FINAL = 1;

// Results of a converter.
constexpr int SICONV_DONE = 0;     // all input converted (input get == put)
constexpr int SICONV_PARTIAL = -2; // input ends inside a character; its bytes stay unread
constexpr int SICONV_FULL = -3;    // output full; input get at the first character not converted

// Replacement byte for characters a single-byte output cannot hold.
constexpr unsigned char SICONV_SUB = 0x1A;

typedef int (*siconv_fn)(BUF* in, BUF* out, int flags);

// The converter of a pair, or null for a code above 6 or a pair without one.
siconv_fn siconv_proc(unsigned from, unsigned to);

// The same converters without their block fast paths: one character at a
// time. They give identical results; they serve as the reference in tests.
siconv_fn siconv_proc_scalar(unsigned from, unsigned to);

// The same converters without the kernels of instructions wider than SSSE3
// (AVX2), so that tests cover the paths older CPUs take on any machine.
siconv_fn siconv_proc_sse(unsigned from, unsigned to);

// Upper bound of the output bytes for count input bytes: (factor * count + 3)
// / 4 with the pair's factor in quarter bytes per input byte. -1 for a code
// above 6 or a negative count; bounds beyond INT32_MAX are capped there.
int siconv_size(unsigned from, unsigned to, int count);

// The converters by name (rows of the pair table).
int utf8_utf16(BUF* in, BUF* out, int flags);
int utf8_utf16be(BUF* in, BUF* out, int flags);
int utf8_utf32(BUF* in, BUF* out, int flags);
int utf8_utf32be(BUF* in, BUF* out, int flags);
int utf8_latin1(BUF* in, BUF* out, int flags);
int utf8_cp1252(BUF* in, BUF* out, int flags);

int utf16_utf8(BUF* in, BUF* out, int flags);
int utf16_latin1(BUF* in, BUF* out, int flags);
int utf16_cp1252(BUF* in, BUF* out, int flags);

int utf16be_utf8(BUF* in, BUF* out, int flags);
int utf16be_latin1(BUF* in, BUF* out, int flags);
int utf16be_cp1252(BUF* in, BUF* out, int flags);

int latin1_utf8(BUF* in, BUF* out, int flags);
int latin1_utf16(BUF* in, BUF* out, int flags);
int latin1_utf16be(BUF* in, BUF* out, int flags);
int latin1_utf32(BUF* in, BUF* out, int flags);
int latin1_utf32be(BUF* in, BUF* out, int flags);
int latin1_cp1252(BUF* in, BUF* out, int flags);

int cp1252_utf8(BUF* in, BUF* out, int flags);
int cp1252_utf16(BUF* in, BUF* out, int flags);
int cp1252_utf16be(BUF* in, BUF* out, int flags);
int cp1252_latin1(BUF* in, BUF* out, int flags);
