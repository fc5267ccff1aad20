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
};

} // namespace Support
} // namespace Tavro
