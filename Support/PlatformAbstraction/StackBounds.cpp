#include "Support/StackBounds.h"

#include <cstdint>
#include <limits>

#include <pthread.h>

namespace Tavro {
namespace Support {

namespace {

// The usable range of one thread's stack. All zero until learnt; a range
// that holds no address when the platform does not tell it.
struct Bounds
{
    uintptr_t m_lowest;
    uintptr_t m_highest;
};

Bounds LearnBounds()
{
    Bounds bounds{0, 1};
    pthread_attr_t attributes;
    // For the main thread too: the platform answers from the stack's
    // mapping and its resource limit.
    if (0 != pthread_getattr_np(pthread_self(), &attributes))
    {
        return bounds;
    }
    void* lowest = nullptr;
    size_t size = 0;
    size_t guard = 0;
    if ((0 == pthread_attr_getstack(&attributes, &lowest, &size)) && (nullptr != lowest) && (0 != size))
    {
        pthread_attr_getguardsize(&attributes, &guard);
        bounds.m_lowest = reinterpret_cast<uintptr_t>(lowest);
        bounds.m_highest = bounds.m_lowest + size;
        // Counted out in case the platform reports the guard page inside the
        // range: at worst the margin grows by a page.
        bounds.m_lowest += (guard < size) ? guard : 0;
    }
    pthread_attr_destroy(&attributes);
    return bounds;
}

// Constant-initialized, so that reading it needs no initialization check:
// the checks run once per node of a statement's trees.
thread_local Bounds t_bounds{0, 0};

} // namespace

size_t StackBounds::RemainingBytes()
{
    Bounds& bounds = t_bounds;
    if (0 == bounds.m_highest)
    {
        bounds = LearnBounds();
    }
    // The frame itself, not a local: sanitizers may keep locals elsewhere.
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if ((here <= bounds.m_lowest) || (here >= bounds.m_highest))
    {
        return std::numeric_limits<size_t>::max();
    }
    return static_cast<size_t>(here - bounds.m_lowest);
}

} // namespace Support
} // namespace Tavro
