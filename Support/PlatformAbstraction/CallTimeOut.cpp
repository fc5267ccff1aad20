#include "Support/CallTimeOut.h"

#include <ctime>
#include <limits>

namespace Tavro {
namespace Support {

namespace {

// Read from memory the kernel updates, without a counter read, so that a
// poll per row stays cheap; its step (a few milliseconds) is far below the
// second the time-out is set in.
int64_t CoarseNowMs() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct ThreadBound
{
    // 0 when none is armed.
    int64_t m_deadlineMs = 0;
    uint64_t m_seconds = 0;
};

thread_local ThreadBound t_bound;

// Far beyond any call, and no overflow when added to the clock.
const uint64_t LONGEST_SECONDS = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

} // namespace

CallTimeOut::Scope::Scope(uint64_t in_seconds) noexcept : m_isOwner((0 != in_seconds) && (0 == t_bound.m_deadlineMs))
{
    if (m_isOwner)
    {
        const uint64_t seconds = in_seconds < LONGEST_SECONDS ? in_seconds : LONGEST_SECONDS;
        t_bound.m_deadlineMs = CoarseNowMs() + static_cast<int64_t>(seconds) * 1000;
        t_bound.m_seconds = in_seconds;
    }
}

CallTimeOut::Scope::~Scope()
{
    if (m_isOwner)
    {
        t_bound = ThreadBound();
    }
}

bool CallTimeOut::HasPassed() noexcept
{
    return (0 != t_bound.m_deadlineMs) && (CoarseNowMs() >= t_bound.m_deadlineMs);
}

uint64_t CallTimeOut::Seconds() noexcept
{
    return t_bound.m_seconds;
}

} // namespace Support
} // namespace Tavro
