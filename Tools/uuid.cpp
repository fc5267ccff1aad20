// Process-unique identifiers: (process start time, counter value). Many
// threads allocate application descriptors at once, so the start time is set
// exactly once and the counter is atomic.
#include <atomic>
#include <mutex>
#include <sys/time.h>

#include "Tools/tools.h"

namespace
{
double uuid_wall_clock_seconds()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}

std::once_flag uuid_start_once;
double uuid_start_time = 0;
// Counted as an integer: a double counter would stop being exact after 2^53.
std::atomic<uint64_t> uuid_counter{0};
} // namespace

void uuid_gen(double out[2])
{
    std::call_once(uuid_start_once, [] { uuid_start_time = uuid_wall_clock_seconds(); });
    const uint64_t value = uuid_counter.fetch_add(1, std::memory_order_relaxed) + 1;
    out[0] = uuid_start_time;
    out[1] = static_cast<double>(value);
}
