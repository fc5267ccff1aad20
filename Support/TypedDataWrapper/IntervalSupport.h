// Pieces shared by the implementations of the interval value classes: sign
// and separator scanning, the precision test, field formatting and the
// errors they raise.
#pragma once

#include "Support/SupportError.h"
#include "Support/TypedDataWrapper/TDWIntervalCommon.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
namespace Interval {

// Products of unit totals and 64-bit multipliers need more than 64 bits
// before their range can be tested.
__extension__ typedef unsigned __int128 UInt128;

// The magnitude of a signed 64-bit number; the most negative one gives 2^63.
inline uint64_t Magnitude(long long in_number)
{
    return (in_number < 0) ? (0 - static_cast<uint64_t>(in_number)) : static_cast<uint64_t>(in_number);
}

// Skips one leading "+" or "-" of the text and tells whether it was "-".
bool TakeSign(const char*& io_text, size_t& io_length);

// Looks for the separators in their order from the start of the text,
// stopping at its end or at a NUL; a character equal to a separator other
// than the next one expected is data. Writes the position of each separator
// found and returns how many were found.
size_t FindSeparators(const char* in_text, size_t in_length, const char* in_separators, size_t in_separatorCount,
                      size_t* out_positions);

// Whether the leading field is below 10^p; p above 19 counts as 19.
bool FitsLeadingPrecision(uint64_t in_leadingField, uint32_t in_precision);

// Appends the decimal digits of the number, at least in_minDigits of them.
void AppendDecimal(std::string& io_text, uint64_t in_number, unsigned in_minDigits);

// The class's invalid-value error with its one parameter.
[[noreturn]] void ThrowInvalidValue(SupportErrorType in_error, const std::string& in_parameter);

// "LeadingPrecisionExceeded" / "FractionalPrecisionExceeded" with the
// precision in decimal.
[[noreturn]] void ThrowLeadingPrecisionExceeded(uint32_t in_precision);
[[noreturn]] void ThrowFractionalPrecisionExceeded(uint32_t in_precision);

// "IntervalArithOverflow" with the parameter "*".
[[noreturn]] void ThrowArithmeticOverflow();

} // namespace Interval
} // namespace Support
} // namespace Tavro
