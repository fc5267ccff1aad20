// How much of a value one retrieval call delivers. Kept apart from the output
// operations so that the limits (code-unit boundaries, the 32-bit length of a
// value holder) can be checked without gigabyte values.
#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

/// The maximum size that asks for everything from the offset on.
constexpr int64_t RETRIEVE_ALL_DATA = -1;

/// The most bytes one call puts into a value holder: its lengths are 32-bit,
/// and a multiple of 4 keeps parts on code-unit boundaries of every encoding.
constexpr uint64_t MAX_OUTPUT_PART = 0xFFFFFFFCu;

struct OutputPart
{
    uint32_t m_length; // bytes delivered by this call
    bool m_hasMore;    // bytes remain after them
};

/// The part of a value delivered from in_offset when in_remaining bytes follow
/// it and the caller takes at most in_maxSize (or RETRIEVE_ALL_DATA). A part
/// that stops short of the end also ends on a boundary of in_codeUnitBytes
/// counted from the start of the value, and is never empty: a maximum size
/// below one code unit still delivers the code unit, so that a caller that
/// loops until no data remain always gets to the end.
inline OutputPart ComputeOutputPart(uint64_t in_offset, uint64_t in_remaining, int64_t in_maxSize,
                                    uint8_t in_codeUnitBytes)
{
    uint64_t wanted = in_remaining;
    if ((RETRIEVE_ALL_DATA != in_maxSize) && (static_cast<uint64_t>(in_maxSize) < in_remaining))
    {
        wanted = static_cast<uint64_t>(in_maxSize);
    }
    if (wanted > MAX_OUTPUT_PART)
    {
        wanted = MAX_OUTPUT_PART;
    }
    if (wanted == in_remaining)
    {
        return OutputPart{static_cast<uint32_t>(wanted), false};
    }

    const uint64_t unit = (0 == in_codeUnitBytes) ? 1 : in_codeUnitBytes;
    uint64_t end = in_offset + wanted;
    end -= end % unit;
    if (end <= in_offset)
    {
        end = in_offset + (unit - (in_offset % unit));
    }
    uint64_t length = end - in_offset;
    if (length > in_remaining)
    {
        length = in_remaining;
    }
    return OutputPart{static_cast<uint32_t>(length), length < in_remaining};
}

} // namespace DSI
} // namespace Tavro
