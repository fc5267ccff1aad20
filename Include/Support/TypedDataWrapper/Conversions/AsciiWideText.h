// Text the conversions build as ASCII (numbers, dates, times) written into
// a wide buffer, one code unit per character, through the platform's wide
// string converter.
#pragma once

#include "Support/EncodingInfo.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace Support {

/// Writes in_length ASCII characters as code units of in_encoding into
/// in_target (in_capacity bytes; capacities beyond 2^31 - 1 count as that),
/// followed by a zero unit when in_terminate is set. False, with the whole
/// target zeroed, when they do not fit.
bool WriteAsciiAsWideText(const char* in_text, size_t in_length, void* in_target, int64_t in_capacity,
                          EncodingType in_encoding, bool in_terminate);

/// The capacity in bytes clamped to what a 32-bit converter count takes.
int32_t ClampWideCapacity(int64_t in_capacity);

} // namespace Support
} // namespace Tavro
