#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The fewest blocks a hash join works with: a repartitioning needs a write
// block per bucket, the master's cache block and room for the slave.
constexpr uint64_t MIN_TOTAL_BLOCKS = 12;

// The fan-out of one repartitioning with the blocks available: n / max(5,
// sqrt(n)) buckets of n = blocks - 2, rounded up to a power of two, so that
// the fan-out grows with the square root of the memory and each bucket keeps
// enough of it. Fewer than MIN_TOTAL_BLOCKS (the statement's budget did not
// cover the join's minimum) raise the memory allocation error ("MemAllocErr")
// rather than end the process.
uint64_t CalculateNumHashBuckets(uint64_t in_numAvailableBlocks);

} // namespace SQLEngine
} // namespace Tavro
