#include "DSI/MemoryManagerSettings.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DSI/MemoryManager.h"
#include "Support/AttributeData.h"
#include "Support/Tavro.h"

#include <limits>

namespace Tavro {
namespace DSI {

namespace {

const uint16_t DEFAULT_STRATEGY = 2;
const uint16_t STRATEGY_MEMORY_ONLY = 1;
const uint64_t BYTES_PER_MIB = 1048576;
const uint64_t LARGEST_LIMIT_MIB = (uint64_t(1) << 44) - 1;
const uint64_t DEFAULT_LIMIT_BYTES = uint64_t(2048) * BYTES_PER_MIB;
const uint16_t DEFAULT_THRESHOLD_PERCENT = 80;

uint64_t SaturatingMiB(uint64_t in_mib)
{
    return in_mib > std::numeric_limits<uint64_t>::max() / BYTES_PER_MIB ? std::numeric_limits<uint64_t>::max()
                                                                         : in_mib * BYTES_PER_MIB;
}

// floor(limit x percent / 100) without overflowing 64 bits.
uint64_t PercentOf(uint64_t in_limit, uint16_t in_percent)
{
    return (in_limit / 100) * in_percent + (in_limit % 100) * in_percent / 100;
}

template <class T>
std::optional<T> PropertyOf(IDriver& in_driver, DSIDriverPropertyKey in_key,
                            T (Support::AttributeData::*in_getter)() const)
{
    const Support::AttributeData* value = in_driver.GetProperty(in_key);
    return nullptr == value ? std::nullopt : std::optional<T>((value->*in_getter)());
}

} // namespace

MemoryManagerSettings MemoryManagerSettings::Compute(std::optional<uint16_t> in_strategy,
                                                     std::optional<uint64_t> in_memoryLimitMiB,
                                                     std::optional<uint16_t> in_thresholdPercent,
                                                     std::optional<uint64_t> in_swapDiskLimitMiB)
{
    MemoryManagerSettings settings;
    settings.m_strategy =
        (in_strategy && MemoryManager::IsValidMemoryStrategy(*in_strategy)) ? *in_strategy : DEFAULT_STRATEGY;
    settings.m_maximumMemorySize =
        (in_memoryLimitMiB && 1 <= *in_memoryLimitMiB && *in_memoryLimitMiB <= LARGEST_LIMIT_MIB)
            ? *in_memoryLimitMiB * BYTES_PER_MIB
            : DEFAULT_LIMIT_BYTES;
    const bool memoryOnly = STRATEGY_MEMORY_ONLY == settings.m_strategy;
    const uint16_t percent = memoryOnly ? 100 : in_thresholdPercent.value_or(DEFAULT_THRESHOLD_PERCENT);
    settings.m_lowMemoryThreshold =
        percent > 99 ? settings.m_maximumMemorySize : PercentOf(settings.m_maximumMemorySize, percent);
    settings.m_swapDiskLimit = (memoryOnly || !in_swapDiskLimitMiB) ? 0 : SaturatingMiB(*in_swapDiskLimitMiB);
    return settings;
}

MemoryManagerSettings MemoryManagerSettings::ReadFromDriver()
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    TAVRO_ASSERT(nullptr != driver);
    return Compute(
        PropertyOf(*driver, DSI_DRIVER_MEMORY_MANAGER_STRATEGY, &Support::AttributeData::GetUInt16Value),
        PropertyOf(*driver, DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT, &Support::AttributeData::GetUIntNativeValue),
        PropertyOf(*driver, DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT, &Support::AttributeData::GetUInt16Value),
        PropertyOf(*driver, DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT, &Support::AttributeData::GetUIntNativeValue));
}

} // namespace DSI
} // namespace Tavro
