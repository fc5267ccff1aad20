// Decimal text to double and back, independent of the process locale: the
// decimal point is always '.', whatever setlocale says.
#pragma once

#include <cstdint>

// atod's length out when the text is not a number.
constexpr uint32_t ATOD_NOT_A_NUMBER = 0xFFFFFFFFu;

// atod reads at most this many characters of a counted text.
constexpr uint32_t ATOD_MAX_TEXT = 1279;

// Fast reader of one decimal number:
//   [bytes 1..32]* [+|-] digits [. digits] [(e|E) [+|-] digits]
// At least one mantissa digit is required (".5" and "1." are numbers; "e5",
// ".e5" and "." are not), and an 'e' must be followed by exponent digits.
//
// length: when given, the text's length in (at most ATOD_MAX_TEXT characters
// are considered; a NUL ends the text early) and the number of characters
// read out, blanks and sign included, or ATOD_NOT_A_NUMBER (the value is then
// 0). A length of 0 returns 0.0 and leaves the length as it is. Without a
// length the text is read up to its NUL.
//
// The value is the double nearest to the number read (ties to even): exact
// cases (significant digits forming an integer up to 2^53 times a power of ten
// within +-22) take one exact multiplication or division, the rest go through
// the correctly rounded reader. Too large gives +-infinity, too small +-0.
double atod(const char* text, uint32_t* length);

// Correctly rounded reader of a NUL-terminated decimal number:
//   [TAB LF VT FF CR SP]* [+|-] digits [. digits] [(e|E) [+|-] digits]
// with at least one mantissa digit; an incomplete exponent is not taken (the
// end stays at the 'e'). No hexadecimal form, no "inf" or "nan". *end (when
// given) receives the position after the number, or text when there is none
// (the result is then 0). Overflow gives +-infinity and underflow +-0; errno is
// never changed.
double tavro_strtod(const char* text, char** end);

// Writes value as short decimal text with precision significant digits
// (above 15 counts as 15) into buffer, which must hold at least 32 bytes; the
// text is NUL-terminated and its length (without the NUL) returned.
// Magnitudes from 10^-precision to 2147483647 are written in fixed notation
// without trailing fraction zeros; others as "%.*g" would in the "C" locale.
// -0.0 is written as "0". NaN must not be passed (callers write their own
// texts for NaN and the infinities).
int modp_dtoa3(char* buffer, uint16_t precision, double value);
