#pragma once

#include <cstdint>
#include <optional>

namespace Tavro {
namespace DSI {

// The budget of the memory manager, worked out once from the driver's memory
// properties (those not set are empty).
struct MemoryManagerSettings
{
    // 1 memory only, 2 the default, 3 swapping without a cap on resident blocks.
    uint16_t m_strategy;

    // The hard limit in bytes.
    uint64_t m_maximumMemorySize;

    // Once the booked total reaches it, grants that were not reserved are refused.
    uint64_t m_lowMemoryThreshold;

    // The swap-disk quota in bytes; 0 means no quota.
    uint64_t m_swapDiskLimit;

    // Strategy 2 unless 1 to 3 is given; the limit in MiB when 1 to 2^44 - 1,
    // else 2 GiB; the threshold percentage (80 when not given; 100 under
    // strategy 1, and above 99 the threshold is the limit); the swap quota in
    // MiB (none under strategy 1; a quota too large for 64 bits of bytes
    // saturates rather than wrapping to a small one or to none).
    static MemoryManagerSettings Compute(std::optional<uint16_t> in_strategy, std::optional<uint64_t> in_memoryLimitMiB,
                                         std::optional<uint16_t> in_thresholdPercent,
                                         std::optional<uint64_t> in_swapDiskLimitMiB);

    // Compute over driver properties 18, 19, 23 and 31 of the process's DSI
    // driver, which must exist.
    static MemoryManagerSettings ReadFromDriver();
};

} // namespace DSI
} // namespace Tavro
