#include "driver/HiveClient/DruneDownloadClock.h"

#include "DriverSupport/DSConversionUtils.h"

#include <atomic>
#include <chrono>

namespace Tavro {
namespace Drune {

namespace {

class SystemDownloadClock : public DruneDownloadClock
{
public:
    uint64_t EpochMilliseconds() override
    {
        return DriverSupport::DSConversionUtils::GetCurrTimeAsNumMsSinceEpochUTC(nullptr);
    }

    uint64_t MonotonicMilliseconds() override
    {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
};

SystemDownloadClock s_systemClock;
std::atomic<DruneDownloadClock*> s_clock{&s_systemClock};

} // namespace

DruneDownloadClock& DruneDownloadClock::Get()
{
    return *s_clock.load(std::memory_order_acquire);
}

void DruneDownloadClock::Replace(DruneDownloadClock* in_clock)
{
    s_clock.store((nullptr == in_clock) ? &s_systemClock : in_clock, std::memory_order_release);
}

} // namespace Drune
} // namespace Tavro
