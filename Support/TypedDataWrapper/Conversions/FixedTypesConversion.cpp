/*
 * Copies fixed-size values into a caller's buffer as raw bytes, either whole or, for a time, field
 * by field into a packed image. Both methods check the room first and post an out-of-range result
 * when it is too small. When the value fits, the length is reported even without a target.
 */
#include "Support/TypedDataWrapper/Conversions/FixedTypesConversion.h"

#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/TDWTime.h"

#include <cstring>

namespace Tavro {
namespace Support {

void FixedTypesConversion::ConvertToBinaryImage(const void* in_value, int64_t in_size, void* in_target,
                                                int64_t in_bufferLength, int64_t& io_length,
                                                IConversionListener& in_listener)
{
    // This stands when the value does not fit: 8 bytes for a 4-byte buffer report 4, not the size
    // needed, and nothing is copied.
    io_length = in_bufferLength;
    if (in_bufferLength < in_size)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    io_length = in_size;
    if (in_target)
    {
        std::memcpy(in_target, in_value, static_cast<size_t>(in_size));
    }
}

void FixedTypesConversion::ConvertToTDWTime(const void* in_source, const int64_t&, void* in_target,
                                            int64_t& io_length, IConversionListener& in_listener)
{
    if (io_length < TIME_IMAGE_SIZE)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    io_length = TIME_IMAGE_SIZE;
    if (!in_target)
    {
        return;
    }
    // The local copy lets in_source have any alignment.
    TDWTime time;
    std::memcpy(&time, in_source, sizeof time);
    // The fixed offsets 0, 2, 4 and 6 give ten bytes with no padding before Fraction.
    unsigned char* image = static_cast<unsigned char*>(in_target);
    std::memcpy(image, &time.Hour, 2);
    std::memcpy(image + 2, &time.Minute, 2);
    std::memcpy(image + 4, &time.Second, 2);
    std::memcpy(image + 6, &time.Fraction, 4);
}

} // namespace Support
} // namespace Tavro
