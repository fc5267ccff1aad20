// Raw images of fixed-size SQL values for binary application buffers.
#pragma once

#include "Support/TypedDataWrapper/IConversionListener.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class FixedTypesConversion
{
public:
    FixedTypesConversion() = delete;

    /// Bytes of the time image: hour, minute and second, then the fraction.
    static constexpr int64_t TIME_IMAGE_SIZE = 10;

    /// The TDWTime at in_source as its 10-byte image (native byte order, no
    /// padding). The length word holds the buffer length on entry: below 10
    /// it is 22003 and nothing changes; otherwise it becomes 10.
    static void ConvertToTDWTime(const void* in_source, const int64_t& in_sourceLength, void* in_target,
                                 int64_t& io_length, IConversionListener& in_listener);

    /// The in_size bytes of a value at in_value into a binary buffer of
    /// in_bufferLength bytes: when they do not fit, 22003 (invalid side) and
    /// the length word the buffer length; else the length word in_size and
    /// the bytes written, unless in_target is null (a length-only request).
    static void ConvertToBinaryImage(const void* in_value, int64_t in_size, void* in_target, int64_t in_bufferLength,
                                     int64_t& io_length, IConversionListener& in_listener);
};

} // namespace Support
} // namespace Tavro
