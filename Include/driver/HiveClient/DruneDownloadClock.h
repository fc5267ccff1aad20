// The two clocks of result-file downloads: the UTC wall clock that link
// expiry times are compared with, and a monotonic clock that times transfers
// for straggler detection (a wall clock may jump while a file downloads).
// Tests replace both to place expiry and elapsed times exactly.
#pragma once

#include <cstdint>

namespace Tavro {
namespace Drune {

class DruneDownloadClock
{
public:
    virtual ~DruneDownloadClock() = default;

    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual uint64_t EpochMilliseconds() = 0;

    // Milliseconds from an arbitrary start; never goes back.
    virtual uint64_t MonotonicMilliseconds() = 0;

    // The clock in use: the system's unless a test replaced it.
    static DruneDownloadClock& Get();

    // For tests: in_clock (not owned) until the next call; null restores the
    // system clock. Not while downloads run.
    static void Replace(DruneDownloadClock* in_clock);
};

} // namespace Drune
} // namespace Tavro
