#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashBuckets.h"

#include "SQLEngine/ETree/Relational/JoinAlgorithms/PowerOfTwo.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

uint64_t CalculateNumHashBuckets(uint64_t in_numAvailableBlocks)
{
    if (in_numAvailableBlocks < MIN_TOTAL_BLOCKS)
    {
        throw SESqlEngineException(Support::DIAG_MEM_ALLOC_ERR, L"MemAllocErr");
    }
    const uint64_t blocks = in_numAvailableBlocks - 2;
    // The root in single precision, as the fan-out table was made with.
    const uint64_t root = static_cast<uint64_t>(static_cast<double>(std::sqrt(static_cast<float>(blocks))));
    const uint64_t divisor = std::max<uint64_t>(5, root);
    // Beyond 32 bits only for a budget of more blocks than any memory holds.
    const uint64_t quotient = std::min<uint64_t>(blocks / divisor, UINT32_MAX);
    return SmallestLargerPowerOfTwo(Support::tavro_number_cast_throw<uint32_t>(quotient, __func__, __FILE__, __LINE__));
}

} // namespace SQLEngine
} // namespace Tavro
