// A bounded copy for routines that write into buffers of a known size. The
// bound is checked before anything is copied: a count outside the
// destination is a defect of the calling routine, reported as an internal
// error instead of a write past the buffer, and never ends the host process.
#pragma once

#include <cstdint>
#include <cstring>

namespace Tavro {
namespace Support {
namespace Impl {

/// Raises "InvalidArgumentParam" naming "in_sizeToCopy".
[[noreturn]] void ThrowMemcpyOutOfBounds(int64_t in_destSize, int64_t in_sizeToCopy);

} // namespace Impl

/// Copies in_sizeToCopy bytes when 0 <= in_sizeToCopy <= in_destSize;
/// otherwise raises and copies nothing.
inline void tavro_memcpy(void* in_dest, int64_t in_destSize, const void* in_source, int64_t in_sizeToCopy)
{
    if (in_sizeToCopy < 0 || in_sizeToCopy > in_destSize)
    {
        Impl::ThrowMemcpyOutOfBounds(in_destSize, in_sizeToCopy);
    }
    if (0 != in_sizeToCopy)
    {
        std::memcpy(in_dest, in_source, static_cast<size_t>(in_sizeToCopy));
    }
}

} // namespace Support
} // namespace Tavro
