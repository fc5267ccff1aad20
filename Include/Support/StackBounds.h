#pragma once

#include <cstddef>

namespace Tavro {
namespace Support {

// How much of the calling thread's stack is left. Recursive passes over
// statement trees ask before they go deeper, so that a statement nested
// beyond what an application thread's stack holds is refused instead of
// overflowing it. Each thread learns its stack's bounds once, on its first
// question; the answers after that cost a thread-local read.
class StackBounds
{
public:
    // What a recursive pass keeps free for the work below its last check:
    // the frames of one level, a refusal's exception and its unwinding.
    // Sanitized builds have frames many times larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr size_t SAFE_MARGIN = 1024 * 1024;
#else
    static constexpr size_t SAFE_MARGIN = 64 * 1024;
#endif

    // Bytes between the caller's frame and the stack's lowest usable
    // address; a very large count when the bounds are unknown or the caller
    // runs outside them (on a stack of its own making).
    static size_t RemainingBytes();

    // True when less than in_margin bytes are left.
    static bool IsLow(size_t in_margin = SAFE_MARGIN) { return RemainingBytes() < in_margin; }
};

} // namespace Support
} // namespace Tavro
